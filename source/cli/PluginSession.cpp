/*
 * Runs the plug-in as a small offline host: open loads it and applies presets and settings, start
 * prepares it for processing, and render sends audio through it block by block. Changes made
 * through host_ wait in its pending list until a process call carries them to the processor, and
 * each such call is followed by clearPending so that none is sent twice. Reports from the
 * processor travel the other way, reaching the controller at host_.idle. Call open, then start,
 * and only then ask for the tail or render, because the settings reach the processor in start.
 */
#include "PluginSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PluginLocation.h"
#include "Suggest.h"
#include "host/ProcessBuffers.h"
#include "host/Strings.h"
#include "params/ValueText.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace solenne_cli {
namespace {

std::string lower(std::string s) {
    // std::tolower is undefined for negative arguments other than EOF, so bytes above 127 are
    // passed as unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Strips spaces and tabs only, and gives an empty string for blank text. For "  ab " first is 2
// and the last kept position is 3, so the length is 3 + 1 - 2 = 2.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// Factory names carry a "[FP] " prefix that users need not type.
std::string presetKey(const std::string& name) {
    // Written in lower case because it is compared after the name has been lowered: "[FP] Hall"
    // and "hall" both end up as "hall".
    const std::string prefix = "[fp] ";
    std::string key = lower(trim(name));
    if (key.compare(0, prefix.size(), prefix) == 0) key = key.substr(prefix.size());
    return key;
}

// Accepts the text only if all of it is a number: " 12 " passes, "12a" does not. On a failure
// value may already hold the leading digits, 12 here, so callers must not use it then. A number
// too large for a long comes back as the nearest limit and is left to the caller's range check.
bool parseInteger(const std::string& text, long& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0';
}

// A row for reading a typed value of a parameter the way its controller does:
// the parameter's title, unit and the end its texts show as "Off"; the range
// does not matter for reading.
/// A stand-in row for reading typed values; it points into `title` and
/// `units`, which must outlive it (texts, not temporaries made from them).
quorelle::ParamDescriptor rowFor(const char* title, const char* units, int32_t offEnd) {
    return quorelle::ParamDescriptor(0, title, units, 0.0, 1.0, 0.0, quorelle::kLinear, 0, nullptr, offEnd);
}

bool isOffText(const std::string& text) { return lower(trim(text)) == "off"; }

}  // namespace

// Each step that fails returns null with error filled in, and the unfinished session is destroyed
// on the way out, so the destructor must cope with a missing processor or controller.
std::unique_ptr<PluginSession> PluginSession::open(const SessionOptions& options, std::string& error) {
    std::unique_ptr<PluginSession> session(new PluginSession());
    PluginChoice plugin;
    if (!choosePlugin(options.plugin, plugin, error)) return nullptr;
    const std::string& path = plugin.path;
    std::string why;
    session->module_ = vsthost::Module::open(path, why);
    if (!session->module_) {
        error = pluginLoadError(plugin, why);
        return nullptr;
    }
    // Remembers the processor's class id, which applyPresetFile needs to recognise the plug-in's
    // own presets. With several classes of this category the last one counts.
    for (const vsthost::ClassRecord& record : session->module_->classes())
        if (record.category == kVstAudioEffectClass) session->processorClass_ = FUID::fromTUID(record.cid);
    session->processor_ = vsthost::ProcessorInstance::create(*session->module_, why);
    // The controller is tried only when the processor exists, so why still holds the first failure
    // when the message is built.
    if (session->processor_)
        session->controller_ = vsthost::ControllerInstance::create(*session->module_, &session->host_, why);
    if (!session->processor_ || !session->controller_) {
        error = "cannot create the plug-in from '" + path + "': " + why;
        return nullptr;
    }
    // The controller follows the processor's state, as hosts do on loading.
    session->controller_->loadComponentState(session->processor_->saveState());
    session->host_.follow(session->controller_->controller());
    // At least 1, because render advances by block_ and a step of 0 would never end.
    session->block_ = std::max(1, options.block);
    session->useDouble_ = options.useDouble;
    // What the processor reports after a block reaches the controller at
    // the host's next idle, as in a DAW.
    session->processor_->setOutputListener(&session->host_);
    session->processor_->setTempo(options.tempo);

    // The preset file comes first, then the preset, then the settings in the order given, so
    // single settings are made on top of a preset. Each step adds a label, and together they
    // become the description.
    std::vector<std::string> parts;
    if (!options.presetFile.empty()) {
        if (!session->applyPresetFile(options.presetFile, error)) return nullptr;
        // With no slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
        // name.
        parts.push_back(options.presetFile.substr(options.presetFile.find_last_of('/') + 1));
    }
    if (!options.preset.empty()) {
        if (!session->applyPreset(options.preset, error)) return nullptr;
        // applyPreset leaves the preset's display name in description_; it is picked up here,
        // before the field is cleared and built anew from all parts.
        parts.push_back(session->description_);
    }
    for (const std::string& setting : options.settings) {
        if (!session->applySetting(setting, error)) return nullptr;
        parts.push_back(trim(setting));
    }
    session->description_.clear();
    for (const std::string& part : parts)
        session->description_ += (session->description_.empty() ? "" : ", ") + part;
    if (session->description_.empty()) session->description_ = "default settings";
    return session;
}

// The listener and the followed controller are detached while both objects still exist, so neither
// side is left with a dangling pointer. module_ is a member and goes after this body, when the
// objects created from its code have been released.
PluginSession::~PluginSession() {
    if (processor_) processor_->setOutputListener(nullptr);
    host_.follow(nullptr);
    processor_.reset();
    controller_.reset();
}

// Loads the file straight into the component and the controller, unlike the other two ways of
// changing values, which go through host_.
bool PluginSession::applyPresetFile(const std::string& path, std::string& error) {
    IBStream* file = FileStream::open(path.c_str(), "rb");
    if (!file) {
        error = "cannot read preset file '" + path + "': " + std::strerror(errno);
        return false;
    }
    // loadPreset compares the class id stored in the file with processorClass_, so a preset of
    // another plug-in is refused.
    const bool ok =
        PresetFile::loadPreset(file, processorClass_, processor_->component(), controller_->controller());
    // Released before ok is looked at, so that the file is closed on both paths.
    file->release();
    if (!ok) {
        error = "'" + path + "' is not a preset of this plug-in";
        return false;
    }
    return true;
}

// Turns a number or a name into an index in the first program list, then sets the program-change
// parameter to the matching position. Further lists are not looked at.
bool PluginSession::applyPreset(const std::string& preset, std::string& error) {
    IUnitInfo* units = controller_->units();
    const int64_t programId = controller_->programChangeId();
    ProgramListInfo list{};
    if (!units || programId < 0 || units->getProgramListCount() < 1 ||
        units->getProgramListInfo(0, list) != kResultOk) {
        error = "the plug-in has no presets";
        return false;
    }
    std::vector<std::string> names;
    for (int32 k = 0; k < list.programCount; ++k) {
        String128 name{};
        units->getProgramName(list.id, k, name);
        names.push_back(vsthost::toUtf8(name, 128));
    }
    long index = -1;
    // A number within the list is an index, whatever the presets are called. Otherwise index is
    // reset, since parseInteger may have changed it, and the names are compared without case or
    // prefix; of two equal names the later one wins.
    if (!parseInteger(preset, index) || index < 0 || index >= list.programCount) {
        index = -1;
        for (size_t k = 0; k < names.size(); ++k)
            if (presetKey(names[k]) == presetKey(preset)) index = static_cast<long>(k);
    }
    if (index < 0) {
        long number = 0;
        if (parseInteger(preset, number)) {
            // A number is an index: names that look like it mean nothing.
            error = "there is no preset " + trim(preset) + ": presets are numbered 0 to " +
                    std::to_string(list.programCount - 1) + " (solenne presets lists them)";
            return false;
        }
        // keys runs parallel to names: suggestions are looked for among the shortened keys, and
        // the position of each match leads back to the full display name. This needs closestNames
        // to return entries of keys, as any other text would give a position past the end.
        std::vector<std::string> keys;
        for (const std::string& name : names) keys.push_back(presetKey(name));
        error = "unknown preset '" + preset + "'; closest: ";
        const std::vector<std::string> closest = closestNames(presetKey(preset), keys, 3);
        for (size_t k = 0; k < closest.size(); ++k) {
            const size_t at =
                static_cast<size_t>(std::find(keys.begin(), keys.end(), closest[k]) - keys.begin());
            error += (k ? ", " : "") + ("'" + names[at] + "'");
        }
        return false;
    }
    // Spreads the list evenly over 0 to 1: with 5 presets, index 2 gives 2 / 4 = 0.5. A single
    // preset has no such step, and the test avoids dividing by zero.
    const double value = list.programCount > 1 ? static_cast<double>(index) / (list.programCount - 1) : 0.0;
    host_.hostSets(static_cast<ParamID>(programId), value);
    description_ = names[static_cast<size_t>(index)];
    return true;
}

// Finds the parameter by its title and then reads the value in stages: as the name of a list
// entry, as the index of one, or, for a parameter without steps, as text in the way the plug-in
// reads it. The first parameter whose title matches settles the outcome.
bool PluginSession::applySetting(const std::string& setting, std::string& error) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos) {
        error = "setting '" + setting + "' is not NAME=VALUE";
        return false;
    }
    // Only the first equals sign separates, so the value itself may contain more of them.
    const std::string name = lower(trim(setting.substr(0, equals)));
    const std::string value = trim(setting.substr(equals + 1));
    IEditController* c = controller_->controller();
    // Collected during the scan for the "unknown parameter" message, so that it offers just the
    // parameters a user can set.
    std::string titles;
    for (int32 i = 0; i < c->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (c->getParameterInfo(i, info) != kResultOk || (info.flags & ParameterInfo::kIsProgramChange))
            continue;
        const std::string title = vsthost::toUtf8(info.title, 128);
        const bool readOnly = (info.flags & ParameterInfo::kIsReadOnly) != 0;
        if (!readOnly) titles += (titles.empty() ? "" : ", ") + title;
        // Titles match with or without their spaces: one shown as "Pre Delay" would be found by
        // "pre delay" and by "predelay".
        std::string compact = lower(title);
        compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
        std::string wanted = name;
        wanted.erase(std::remove(wanted.begin(), wanted.end(), ' '), wanted.end());
        if (lower(title) != name && compact != wanted) continue;
        if (readOnly) {
            error = title + " is a value the plug-in reports (read-only); it cannot be set";
            return false;
        }

        // Marks a value not yet read. Normalized values lie between 0 and 1, so a negative one
        // cannot be mistaken for a result.
        double normalized = -1.0;
        std::string entries;
        if (info.stepCount > 0) {
            // A list entry by its name; a number is the entry's index.
            for (int32 s = 0; s <= info.stepCount; ++s) {
                // stepCount is one less than the number of entries: a count of 3 gives four, at 0,
                // 1/3, 2/3 and 1.
                const double v = static_cast<double>(s) / info.stepCount;
                const std::string entry = controller_->valueText(info.id, v);
                if (lower(entry) == lower(value)) normalized = v;
                entries += (s ? ", " : "") + entry;
            }
            long index = 0;
            // Reached only when no entry name matched, so an entry that is itself called "2" wins
            // over the entry with index 2.
            if (normalized < 0.0 && parseInteger(value, index)) {
                if (index < 0 || index > info.stepCount) {
                    error = "'" + value + "' is not an entry of " + title + " (entries 0 to " +
                            std::to_string(info.stepCount) + ": " + entries + ")";
                    return false;
                }
                normalized = static_cast<double>(index) / info.stepCount;
            }
        }
        // Past this point a negative value can only belong to a parameter without steps; a list
        // never falls through to the reading of free text.
        if (normalized < 0.0 && info.stepCount > 0) {
            error = "'" + value + "' is not an entry of " + title +
                    " (give an entry name or index: " + entries + ")";
            return false;
        }
        if (normalized < 0.0) {
            // The same reading as the plug-in's, to say why it refuses a text
            // and whether the value lies outside the range.
            const std::string units = vsthost::toUtf8(info.units, 128);
            // Finds out from the texts at both ends whether one of them is shown as "Off", so that
            // the local reading accepts that word where the plug-in displays it.
            const int32_t offEnd = isOffText(controller_->valueText(info.id, 0.0))   ? quorelle::kOffAtMin
                                   : isOffText(controller_->valueText(info.id, 1.0)) ? quorelle::kOffAtMax
                                                                                     : quorelle::kNoOffEnd;
            const quorelle::ParamDescriptor row = rowFor(title.c_str(), units.c_str(), offEnd);
            const quorelle::ValueReading reading = quorelle::readValue(row, value);
            // The text has to pass two readings. The local one supplies the reason for a refusal
            // and the plain number for noteClamping; the plug-in's own one supplies the normalized
            // value that is set.
            if (!reading.ok) {
                error = reading.why;
                return false;
            }
            if (!controller_->valueFromText(info.id, value, normalized)) {
                error = "the plug-in refuses '" + value + "' as a value of " + title;
                return false;
            }
            // "Off" is an end of the range itself: nothing to clamp.
            if (!isOffText(value)) noteClamping(info.id, title, row, value, reading.plain);
        }
        // The value reaches the processor with the next process call, the first of which is made
        // in start.
        host_.hostSets(info.id, normalized);
        return true;
    }
    error = "unknown parameter '" + trim(setting.substr(0, equals)) + "'; parameters are: " + titles;
    return false;
}

// Tells the user when a typed number lies outside the range. It only prints: the value to be set
// was worked out by the caller and does not change here.
void PluginSession::noteClamping(ParamID id, const std::string& title, const quorelle::ParamDescriptor& row,
                                 const std::string& typed, double plain) {
    // The limits are taken from the displayed texts and read back as numbers, so that they can be
    // compared with plain, which was read from text in the same way.
    const std::string lowest = controller_->valueText(id, 0.0), highest = controller_->valueText(id, 1.0);
    // An end shown as "Off" has its number just inside it (the same at the
    // display's precision).
    const double hair = 1e-9;
    const std::string lowNumber = isOffText(lowest) ? controller_->valueText(id, hair) : lowest;
    const std::string highNumber = isOffText(highest) ? controller_->valueText(id, 1.0 - hair) : highest;
    // The limit texts are ordinary numbers by now, so they are read with a row that has no "Off"
    // end.
    const quorelle::ParamDescriptor numeric = rowFor(row.name, row.units, quorelle::kNoOffEnd);
    const quorelle::ValueReading low = quorelle::readValue(numeric, lowNumber),
                                 high = quorelle::readValue(numeric, highNumber);
    std::string note;
    // The number is shown as the limit and the end's own text as the value used: for a top number
    // of 20 shown as "Off", typing 25 gives "is above the maximum 20; using Off".
    if (high.ok && plain > high.plain) note = " is above the maximum " + highNumber + "; using " + highest;
    if (low.ok && plain < low.plain) note = " is below the minimum " + lowNumber + "; using " + lowest;
    if (!note.empty())
        std::fprintf(stderr, "solenne: %s %s%s\n", title.c_str(), trim(typed).c_str(), note.c_str());
}

// The order is the one VST3 prescribes: bus arrangement, then processing set-up, then activation.
// Audio may be rendered only after this has returned true.
bool PluginSession::start(double sampleRate, int channels, std::string& error) {
    channels_ = channels;
    if (processor_->setChannels(channels) != kResultOk) {
        error = "the plug-in refuses " + std::to_string(channels) + " channels";
        return false;
    }
    // block_ is announced as the largest block, so no later call may pass more frames than that.
    // kOffline tells the plug-in that it does not run in real time.
    if (processor_->setup(sampleRate, block_, useDouble_ ? kSample64 : kSample32, kOffline) != kResultOk) {
        error = "the plug-in refuses this processing set-up";
        return false;
    }
    if (processor_->setActive(true) != kResultOk) {
        error = "the plug-in cannot be activated";
        return false;
    }
    // Deliver the settings before anything asks for the tail: a parameter-only call.
    host_.idle();
    // A call with 0 samples carries parameter changes without producing audio, so the rendered
    // signal starts with the settings in force. The buffers are made for one frame although none
    // is processed.
    vsthost::ProcessBuffers buffers(channels_, 1, useDouble_ ? kSample64 : kSample32);
    ProcessData& data = buffers.prepare(0, &host_.pending());
    processor_->process(data);
    host_.clearPending();
    return true;
}

// Ask after start, since settings that change the tail are not known to the processor before then.
uint32_t PluginSession::tailSamples() const { return processor_->processor()->getTailSamples(); }

// Returns the tail in frames. The endless marker is not a length, so it is replaced by a fixed
// time: kEndlessTailSeconds times the sample rate, rounded. The notice goes to stderr and stays
// out of the command's normal output.
int64_t PluginSession::automaticTail(double sampleRate) const {
    const uint32_t tail = tailSamples();
    if (tail != kInfiniteTail) return tail;
    std::fprintf(stderr,
                 "solenne: the plug-in reports an endless tail (Freeze is on): rendering %g s of it\n",
                 kEndlessTailSeconds);
    return static_cast<int64_t>(std::llround(kEndlessTailSeconds * sampleRate));
}

// Reads the time from the controller's display text, where atof takes the leading number and
// ignores what follows: "2.5 s" gives 2.5. A text that starts with no number, or a plug-in without
// such a title, gives 0.
double PluginSession::reverbTimeSeconds() const {
    IEditController* c = controller_->controller();
    for (int32 i = 0; i < c->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (c->getParameterInfo(i, info) == kResultOk &&
            lower(vsthost::toUtf8(info.title, 128)) == "reverbtime")
            return std::atof(controller_->valueText(info.id, c->getParamNormalized(info.id)).c_str());
    }
    return 0.0;
}

// Returns the input's length plus extraFrames, with a negative extra counted as none. With 1000
// input frames, 500 extra and blocks of 512, the calls process 512, 512 and 476 frames.
Audio PluginSession::render(const Audio& input, int64_t extraFrames, const ProgressFunction& progress) {
    const int64_t inFrames = input.frames();
    const int64_t total = inFrames + std::max<int64_t>(0, extraFrames);
    Audio out;
    out.sampleRate = input.sampleRate;
    out.channels.assign(static_cast<size_t>(channels_), std::vector<float>(static_cast<size_t>(total)));
    const SymbolicSampleSizes size = useDouble_ ? kSample64 : kSample32;
    vsthost::ProcessBuffers buffers(channels_, block_, size);
    for (int64_t start = 0; start < total; start += block_) {
        const int n = static_cast<int>(std::min<int64_t>(block_, total - start));
        for (int c = 0; c < channels_; ++c) {
            // The input must have at least channels_ channels, the number given to start; this
            // index is not checked.
            const std::vector<float>& source = input.channels[static_cast<size_t>(c)];
            for (int i = 0; i < n; ++i) {
                const int64_t at = start + i;
                // Past the end of the input the plug-in is fed silence, so that its tail can ring
                // out into the extra frames.
                const float x = at < inFrames ? source[static_cast<size_t>(at)] : 0.0f;
                if (useDouble_) {
                    buffers.input64(c)[i] = x;
                } else {
                    buffers.input32(c)[i] = x;
                }
            }
        }
        // Runs before each block, so that what the block before reported reaches the controller
        // first. The pending list is passed only if it holds something, and is cleared once the
        // processor has seen it.
        host_.idle();
        processor_->process(buffers.prepare(n, host_.pending().empty() ? nullptr : &host_.pending()));
        host_.clearPending();
        for (int c = 0; c < channels_; ++c) {
            // Each block lands at its own offset in output sized beforehand. The result is stored
            // as float even when the plug-in processes in double.
            float* dest = out.channels[static_cast<size_t>(c)].data() + start;
            for (int i = 0; i < n; ++i)
                dest[i] = useDouble_ ? static_cast<float>(buffers.output64(c)[i]) : buffers.output32(c)[i];
        }
        // The callback is optional; its last call reports total out of total.
        if (progress) progress(start + n, total);
    }
    // What the last block reported reaches the controller too.
    host_.idle();
    return out;
}

}  // namespace solenne_cli
