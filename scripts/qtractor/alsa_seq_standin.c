/*
 * A stand-in for the ALSA sequencer, preloaded into Qtractor (LD_PRELOAD) on
 * machines without /dev/snd/seq (containers, CI), so that Qtractor starts its
 * engine with an empty MIDI side: no other sequencer clients, no MIDI
 * devices, nothing ever arriving.
 *
 * When snd_seq_open() fails, Qtractor does not start its audio engine either,
 * and it only instantiates an LV2 plug-in once its engine runs.
 *
 * Only calls that take a sequencer handle are replaced: they are the ones
 * that would talk to the kernel. The accessors of ALSA's info records
 * (snd_seq_port_info_*, snd_seq_queue_tempo_*, the *_sizeof calls), and
 * snd_timer_* and snd_midi_event_*, stay the real libasound's. Of the
 * replaced calls, the first group below is what Qtractor 0.9.31 calls while
 * it starts, opens a session, shows a plug-in and quits; the rest refuse.
 *
 * A handle is a pipe that nobody writes to: snd_seq_poll_descriptors() hands
 * out its read end, so Qtractor's MIDI input thread and its port
 * announcement watcher poll a descriptor that never becomes readable.
 *
 * With ALSA_SEQ_STANDIN_LOG=FILE set, the name of each replaced call is
 * appended to FILE the first time it is made.
 *
 * Built by presets_in_editor.sh:
 *   gcc -shared -fPIC -O2 -o alsa_seq_standin.so alsa_seq_standin.c -ldl
 * No ALSA headers are needed: the handle and the records are opaque here.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

typedef struct standin_seq {
    int pipe_fds[2];  /* [0] is polled, [1] is never written */
    int next_port;
    int next_queue;
} snd_seq_t;

/* Opaque ALSA records: only their addresses pass through here. */
typedef struct snd_seq_client_info snd_seq_client_info_t;
typedef struct snd_seq_port_info snd_seq_port_info_t;
typedef struct snd_seq_port_subscribe snd_seq_port_subscribe_t;
typedef struct snd_seq_query_subscribe snd_seq_query_subscribe_t;
typedef struct snd_seq_queue_status snd_seq_queue_status_t;
typedef struct snd_seq_queue_tempo snd_seq_queue_tempo_t;
typedef struct snd_seq_queue_timer snd_seq_queue_timer_t;
typedef struct snd_seq_remove_events snd_seq_remove_events_t;
typedef struct snd_seq_event snd_seq_event_t;

/* The client number a real sequencer gives the first user-space client. */
enum { STANDIN_CLIENT_ID = 128 };

static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static const char *logged[64];
static int n_logged;

static void note_call(const char *name)
{
    const char *path = getenv("ALSA_SEQ_STANDIN_LOG");
    if (path == NULL || *path == '\0')
        return;
    pthread_mutex_lock(&log_lock);
    for (int i = 0; i < n_logged; ++i) {
        if (logged[i] == name) {
            pthread_mutex_unlock(&log_lock);
            return;
        }
    }
    if (n_logged < 64)
        logged[n_logged++] = name;
    FILE *f = fopen(path, "a");
    if (f != NULL) {
        fprintf(f, "%s\n", name);
        fclose(f);
    }
    pthread_mutex_unlock(&log_lock);
}

#define CALLED() note_call(__func__)

EXPORT int snd_seq_open(snd_seq_t **handle, const char *name, int streams, int mode)
{
    (void)name; (void)streams; (void)mode;
    CALLED();
    snd_seq_t *seq = calloc(1, sizeof *seq);
    if (seq == NULL)
        return -ENOMEM;
    if (pipe2(seq->pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        int err = errno;
        free(seq);
        return -err;
    }
    *handle = seq;
    return 0;
}

EXPORT int snd_seq_close(snd_seq_t *seq)
{
    CALLED();
    if (seq != NULL) {
        close(seq->pipe_fds[0]);
        close(seq->pipe_fds[1]);
        free(seq);
    }
    return 0;
}

EXPORT int snd_seq_client_id(snd_seq_t *seq) { (void)seq; CALLED(); return STANDIN_CLIENT_ID; }

EXPORT int snd_seq_set_client_name(snd_seq_t *seq, const char *name)
{
    (void)seq; (void)name; CALLED(); return 0;
}

EXPORT int snd_seq_poll_descriptors_count(snd_seq_t *seq, short events)
{
    (void)seq; (void)events; CALLED(); return 1;
}

EXPORT int snd_seq_poll_descriptors(snd_seq_t *seq, struct pollfd *pfds,
                                    unsigned int space, short events)
{
    CALLED();
    if (space < 1)
        return 0;
    pfds[0].fd = seq->pipe_fds[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}

/* Ports of our own: numbered from 0, as a real sequencer does. Their info
 * records keep what the caller put in them. */
EXPORT int snd_seq_create_simple_port(snd_seq_t *seq, const char *name,
                                      unsigned int caps, unsigned int type)
{
    (void)name; (void)caps; (void)type; CALLED();
    return seq->next_port++;
}

EXPORT int snd_seq_delete_simple_port(snd_seq_t *seq, int port)
{
    (void)seq; (void)port; CALLED(); return 0;
}

EXPORT int snd_seq_get_port_info(snd_seq_t *seq, int port, snd_seq_port_info_t *info)
{
    (void)seq; (void)port; (void)info; CALLED(); return 0;
}

EXPORT int snd_seq_set_port_info(snd_seq_t *seq, int port, snd_seq_port_info_t *info)
{
    (void)seq; (void)port; (void)info; CALLED(); return 0;
}

/* No other clients: the MIDI side is empty, so there is nothing to connect
 * to. Subscriptions are accepted and never deliver anything. */
EXPORT int snd_seq_query_next_client(snd_seq_t *seq, snd_seq_client_info_t *info)
{
    (void)seq; (void)info; CALLED(); return -ENOENT;
}

EXPORT int snd_seq_subscribe_port(snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
{
    (void)seq; (void)sub; CALLED(); return 0;
}

/* Queues: numbered, never running. Their records keep what the caller set. */
EXPORT int snd_seq_alloc_queue(snd_seq_t *seq) { CALLED(); return seq->next_queue++; }

EXPORT int snd_seq_free_queue(snd_seq_t *seq, int q) { (void)seq; (void)q; CALLED(); return 0; }

EXPORT int snd_seq_get_queue_tempo(snd_seq_t *seq, int q, snd_seq_queue_tempo_t *tempo)
{
    (void)seq; (void)q; CALLED();
    /* A real queue reports a skew of 1.0 (0x10000 / 0x10000); set it through
     * libasound's own accessors, so that callers dividing by it see that. */
    void (*set_skew)(snd_seq_queue_tempo_t *, unsigned int) =
        (void (*)(snd_seq_queue_tempo_t *, unsigned int))dlsym(RTLD_DEFAULT, "snd_seq_queue_tempo_set_skew");
    void (*set_base)(snd_seq_queue_tempo_t *, unsigned int) =
        (void (*)(snd_seq_queue_tempo_t *, unsigned int))dlsym(RTLD_DEFAULT, "snd_seq_queue_tempo_set_skew_base");
    if (set_skew != NULL)
        set_skew(tempo, 0x10000);
    if (set_base != NULL)
        set_base(tempo, 0x10000);
    return 0;
}

EXPORT int snd_seq_set_queue_tempo(snd_seq_t *seq, int q, snd_seq_queue_tempo_t *tempo)
{
    (void)seq; (void)q; (void)tempo; CALLED(); return 0;
}

/*
 * The other calls of Qtractor's that take a sequencer handle. Qtractor
 * 0.9.31 makes none of them while it starts, loads a session with an audio
 * track, shows a plug-in and quits (ALSA_SEQ_STANDIN_LOG shows the calls it
 * does make); they are here only so that our handle never reaches the real
 * libasound. Each says so on stderr and fails.
 */
static int refuse(const char *name)
{
    fprintf(stderr, "alsa_seq_standin: %s is not stood in for\n", name);
    note_call(name);
    return -ENOSYS;
}

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define REFUSE(name, ...) \
    EXPORT int name(__VA_ARGS__) { return refuse(#name); }

REFUSE(snd_seq_event_input, snd_seq_t *seq, snd_seq_event_t **ev)
REFUSE(snd_seq_event_input_pending, snd_seq_t *seq, int fetch)
REFUSE(snd_seq_event_output, snd_seq_t *seq, snd_seq_event_t *ev)
REFUSE(snd_seq_event_output_direct, snd_seq_t *seq, snd_seq_event_t *ev)
REFUSE(snd_seq_drain_output, snd_seq_t *seq)
REFUSE(snd_seq_drop_output, snd_seq_t *seq)
REFUSE(snd_seq_drop_input, snd_seq_t *seq)
REFUSE(snd_seq_remove_events, snd_seq_t *seq, snd_seq_remove_events_t *rm)
REFUSE(snd_seq_query_next_port, snd_seq_t *seq, snd_seq_port_info_t *info)
REFUSE(snd_seq_get_any_client_info, snd_seq_t *seq, int client, snd_seq_client_info_t *info)
REFUSE(snd_seq_get_any_port_info, snd_seq_t *seq, int client, int port, snd_seq_port_info_t *info)
REFUSE(snd_seq_query_port_subscribers, snd_seq_t *seq, snd_seq_query_subscribe_t *subs)
REFUSE(snd_seq_unsubscribe_port, snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
REFUSE(snd_seq_control_queue, snd_seq_t *seq, int q, int type, int value, snd_seq_event_t *ev)
REFUSE(snd_seq_get_queue_status, snd_seq_t *seq, int q, snd_seq_queue_status_t *status)
REFUSE(snd_seq_set_queue_timer, snd_seq_t *seq, int q, snd_seq_queue_timer_t *timer)
