#!/usr/bin/env bash
# The manual pages name every command and option the tools' --help names, and
# the pages' synopses name no option the help leaves out. ssaver has no
# --help: its page names every setting option ssaver-pack settings takes.
set -euo pipefail
bin=${SSAVER_BIN_DIR:?}
dist=${SSAVER_SOURCE_DIR:?}/dist
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A page as plain words: roff escapes and font changes out, "\-" as "-".
page_text() {
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\(dq/"/g' -e 's/^\.[A-Z]\{1,2\} \{0,1\}//' "$1"
}
# The synopsis section of a page, as plain words.
page_synopsis() {
  sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$1" | sed '$d' |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/^\.[A-Z]\{1,2\} \{0,1\}//'
}
long_options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
# Short options stand at the start of an option line: "  -j, --jobs N".
short_options() { grep -oE -- '^[[:space:]]+-[a-zA-Z]([,[:space:]]|$)' | tr -d ' ,\t' | sort -u; }

# names OPTION: a pattern of OPTION as a whole word ("--for" is not "--format").
names() { grep -qE -- "(^|[^a-zA-Z0-9-])$1([^a-zA-Z0-9-]|\$)"; }

# check TOOL PAGE HELP COMMAND...: HELP is all the tool's help text.
check() {
  local tool=$1 page=$2 help=$3
  shift 3
  local text synopsis option command
  text=$(page_text "$page")
  synopsis=$(page_synopsis "$page")
  while read -r option; do
    [[ -z $option ]] && continue
    names "$option" <<<"$text" ||
      fail "$tool --help names $option, $(basename "$page") does not"
  done < <(long_options <<<"$help"; short_options <<<"$help")
  for command in "$@"; do
    grep -qE "^$tool $command( |$)" <<<"$synopsis" ||
      fail "$tool --help names the command $command, the synopsis of $(basename "$page") does not"
  done
  while read -r option; do
    [[ -z $option ]] && continue
    names "$option" <<<"$help" ||
      fail "$(basename "$page") names $option in its synopsis, $tool --help does not"
  done < <(long_options <<<"$synopsis")
}

# ssaver-pack: one help text; its commands are the words of its usage lines.
pack_help=$("$bin/ssaver-pack" --help)
mapfile -t pack_commands < <(sed -n 's/^  ssaver-pack \([a-z][a-z-]*\).*/\1/p' <<<"$pack_help" | sort -u)
((${#pack_commands[@]} >= 5)) || fail "ssaver-pack --help lists only ${#pack_commands[*]} commands"
check ssaver-pack "$dist/ssaver-pack.1" "$pack_help" "${pack_commands[@]}"

# Where the password comes from, in both: the variable, the file, the default.
for source in SSAVER_ARCHIVE_PASSWORD 'XDG_CONFIG_HOME/ssaver/password'; do
  grep -qF "$source" <<<"$pack_help" || fail "ssaver-pack --help does not name $source"
  page_text "$dist/ssaver-pack.1" | grep -qF "$source" || fail "ssaver-pack.1 does not name $source"
done

# ssaver-codec: the tool's help lists the commands, each has its own help.
codec_help=$("$bin/ssaver-codec" --help)
mapfile -t codec_commands < <(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$codec_help")
((${#codec_commands[@]} >= 4)) || fail "ssaver-codec --help lists only ${#codec_commands[*]} commands"
all_codec_help=$codec_help
for command in "${codec_commands[@]}"; do
  all_codec_help+=$'\n'$("$bin/ssaver-codec" "$command" --help)
done
check ssaver-codec "$dist/ssaver-codec.1" "$all_codec_help" "${codec_commands[@]}"

# ssaver: the settings' options, as ssaver-pack settings spells them.
settings_options=$(sed -n '/^  ssaver-pack settings/,/^  ssaver-pack --help/p' <<<"$pack_help" |
  long_options | grep -vx -- '--reset\|--help')
saver_text=$(page_text "$dist/ssaver.1")
for option in $settings_options; do
  names "$option" <<<"$saver_text" || fail "ssaver-pack settings takes $option, ssaver.1 does not name it"
done

# The Windows zip's README names every command a Windows user has.
for command in bind add remove list extract settings; do
  grep -q "ssaver-pack.exe $command\b" "$dist/README-windows.txt" ||
    fail "README-windows.txt shows no ssaver-pack.exe $command"
done

((failures == 0)) || exit 1
echo "manual pages match the tools' help"
