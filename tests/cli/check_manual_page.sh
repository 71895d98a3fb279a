#!/usr/bin/env bash
# Holds the manual page solenne(1) against the tool it describes:
#   check_manual_page.sh options TOOL PAGE       every command, option and
#       positional argument of the tool's --help is in the page, under its
#       command, and the page names none the tool lacks; its exit codes are
#       the ones the tool ends with
#   check_manual_page.sh search TOOL PAGE WORK   the page's plug-in search
#       order is the one a copy of the tool reports when it finds no bundle
#       (exits 77, skipped, when a bundle installed for the whole system
#       stops the search)
#   check_manual_page.sh render PAGE             man renders the page (plain
#       or gzipped) at 80 columns without a warning
# The page's layout that the checks read: options and arguments are the
# lines after .TP in OPTIONS (the tool's own) and in each .SS of COMMANDS (one
# a command); exit codes the lines after .TP in EXIT STATUS; the search order
# the first word after each .IP of FINDING THE PLUG-IN, with BIN the tool's
# folder.
set -euo pipefail

fail() {
  echo "FAILED: $*"
  exit 1
}

mode=$1
shift

# The page as text lines, roff's escapes for minus and fonts removed.
plain_page() { # PAGE
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$1"
}

# Lines "SECTION|SUBSECTION|LINE" for each line that follows a .TP or a .IP,
# as roff prints it: the font macro gone, the arguments of an alternating one
# (.BR, .IR, ...) run together, quotes removed.
defined_items() { # PAGE
  plain_page "$1" | awk '
    function printed(line,    macro, out, i, c, quoted) {
      if (line !~ /^\./) return line
      macro = line; sub(/ .*/, "", macro); sub(/^\.[A-Z]+ */, "", line)
      if (length(macro) != 3) { gsub(/"/, "", line); return line }
      out = ""; quoted = 0
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c == "\"") quoted = !quoted
        else if (c != " " || quoted) out = out c
      }
      return out
    }
    /^\.SH / { sub(/^\.SH +/, ""); gsub(/"/, ""); section = $0; sub_section = ""; next }
    /^\.SS / { sub(/^\.SS +/, ""); sub_section = $0; next }
    /^\.(TP|IP)/ { take = 1; next }
    take { take = 0; print section "|" sub_section "|" printed($0) }'
}

# The options and arguments one item line defines: -x and --long words, or
# the argument names in capitals that start it.
item_words() { # LINE
  local line=$1
  if [[ $line =~ ^[A-Z][A-Z]*( |$) ]]; then
    echo "${line%% *}"
    return
  fi
  tr ' ,[]|' '\n\n\n\n\n' <<<"$line" | grep -E '^--?[a-z][a-z-]*$' || true
}

# The options a --help text lists (first column of its Options block), and its
# positional arguments; the commands of the tool's own --help.
help_options() { # HELP_TEXT
  sed -n '/^Options:/,/^$/p' <<<"$1" | grep -E '^  -' | sed -E 's/^  ([^ ]+).*/\1/' | tr ',' '\n'
}
help_positionals() { # HELP_TEXT
  sed -n '/^Positionals:/,/^$/p' <<<"$1" | grep -E '^  [A-Z]' | sed -E 's/^  ([A-Z]+).*/\1/' || true
}
help_commands() { # HELP_TEXT
  sed -n '/^Subcommands:/,/^$/p' <<<"$1" | grep -E '^  [a-z]' | sed -E 's/^  ([a-z-]+).*/\1/'
}

same_lists() { # WHAT TOOL_LIST PAGE_LIST
  local tool_list page_list
  tool_list=$(sort -u <<<"$2" | sed '/^$/d')
  page_list=$(sort -u <<<"$3" | sed '/^$/d')
  if [ "$tool_list" != "$page_list" ]; then
    echo "$1 differ (< the tool, > the page):"
    diff <(echo "$tool_list") <(echo "$page_list") | grep '^[<>]' || true
    return 1
  fi
}

check_options() { # TOOL PAGE
  local tool=$1 page=$2 items help words commands command status=0
  items=$(defined_items "$page")
  help=$("$tool" --help)
  words=$({ grep '^OPTIONS|' <<<"$items" || true; } | cut -d'|' -f3- | while IFS= read -r line; do item_words "$line"; done)
  same_lists "the tool's own options" "$(help_options "$help")" "$words" || status=1
  commands=$(help_commands "$help")
  same_lists "the commands" "$commands" "$({ grep '^COMMANDS|' <<<"$items" || true; } | cut -d'|' -f2 | sort -u)" || status=1
  local all_options
  all_options=$(help_options "$help")
  for command in $commands; do
    help=$("$tool" "$command" --help)
    help_options "$help" | grep -qx -- --help || { echo "solenne $command has no --help, which the page promises"; status=1; }
    all_options+=$'\n'$(help_options "$help")
    words=$({ grep "^COMMANDS|$command|" <<<"$items" || true; } | cut -d'|' -f3- | while IFS= read -r line; do item_words "$line"; done)
    same_lists "solenne $command's options and arguments" \
      "$(help_options "$help" | grep -vx -e -h -e --help; help_positionals "$help")" "$words" || status=1
  done
  # A long option named anywhere in the page's text is one the tool has.
  local named
  named=$(plain_page "$page" | grep -v '^\.\\"' | grep -oE '(^|[^a-z0-9-])--[a-z][a-z-]*' | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  for option in $named; do
    grep -qx -- "$option" <<<"$all_options" || { echo "the page names $option, which no command has"; status=1; }
  done

  # What ends with which code: one case of each code the tool uses.
  #   what | arguments | exit status
  local cases=(
    "help|--help|0"
    "a plug-in that cannot be found|info --plugin /nonexistent/Solenne.vst3|1"
    "an unknown command|no-such-command|2"
    "a missing argument|render|2"
    "an unknown option|info --no-such-option|2"
  )
  local row what args expected got codes=""
  for row in "${cases[@]}"; do
    IFS='|' read -r what args expected <<<"$row"
    set +e
    # shellcheck disable=SC2086 # the arguments are words
    "$tool" $args >/dev/null 2>&1
    got=$?
    set -e
    [ "$got" -eq "$expected" ] || { echo "$what (solenne $args) exits $got, not $expected"; status=1; }
    codes+=$expected$'\n'
  done
  same_lists "the exit codes" "$codes" "$({ grep '^EXIT STATUS|' <<<"$items" || true; } | cut -d'|' -f3-)" || status=1
  [ $status -eq 0 ] || fail "the manual page $page and the tool $tool disagree (above)"
  echo "the page lists the tool's $(wc -w <<<"$commands") commands, each with its options and arguments, and its exit codes"
}

check_search() { # TOOL PAGE WORK
  local tool=$1 page=$2 work
  work=$(realpath -m "$3")
  rm -rf "$work"
  mkdir -p "$work/prefix/bin" "$work/home"
  cp "$tool" "$work/prefix/bin/solenne"
  local said status
  set +e
  said=$(env HOME="$work/home" VST3_DIR="$work/plugins" "$work/prefix/bin/solenne" info 2>&1 >/dev/null)
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    echo "skipped: a copy of the tool with no bundle of its own found one installed for the whole system"
    exit 77
  fi
  local listed
  listed=$(sed -n 's/.*there is no Solenne\.vst3 in \(.*\); give .*/\1/p' <<<"$said" | sed 's/ or /, /' | sed 's/, /\n/g')
  [ -n "$listed" ] || fail "the tool does not list where it looked; it says: $said"
  local page_order place folder=""
  page_order=$(defined_items "$page" | { grep '^FINDING THE PLUG-IN|' || true; } | cut -d'|' -f3- | while IFS= read -r line; do
    place=${line%% *}
    place=${place%,}
    place=${place%;}
    place=${place%.}
    place=${place/#BIN/$work/prefix/bin}
    place=${place/#\$VST3_DIR/$work/plugins}
    place=${place/#\~/$work/home}
    dirname "$(realpath -m "$place")"
  done)
  [ "$listed" = "$page_order" ] || {
    diff <(echo "$listed") <(echo "$page_order") || true
    fail "the page's search order is not the tool's (< the tool, > the page; BIN is $work/prefix/bin)"
  }
  echo "the page's search order is the tool's: $(wc -l <<<"$listed") places"
}

check_render() { # PAGE
  local page=$1 warnings
  command -v man >/dev/null || fail "man is not installed (Debian package man-db)"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot render $page: $warnings"
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  echo "man renders $page at 80 columns without warnings"
}

case $mode in
  options) check_options "$@" ;;
  search) check_search "$@" ;;
  render) check_render "$@" ;;
  *)
    echo "usage: check_manual_page.sh options|search|render ..." >&2
    exit 2
    ;;
esac
