#!/usr/bin/env python3
"""Every program a script or test calls comes from a package that
scripts/install-deps installs.

The scripts (scripts/*, .ci/run, every shell script under tests/, and the
shell scripts those write through `cat >FILE.sh <<EOF`) are read as bash: the
word in each command's place (behind wrappers such as sudo, env, timeout,
xvfb-run, chroot, `bash -c`, `find -exec`, trap's command text) is a
program unless it is a shell keyword or builtin, a function the scripts
define, one of the tree's own executables, a word made by expansion, or a
path into the tree. The C++ tests call programs through RunProgram("NAME",
...), posix_spawnp/execlp/execvp("NAME", ...), std::system/popen of a text
and `command = "NAME ..."`; those first words are programs too, and so is
the first word of each test's COMMAND in the tests' CMakeLists.txt.

Each program must be found in /usr/bin, /usr/sbin, /bin or /sbin and belong
(dpkg -S, following links such as the alternatives) to a package
scripts/install-deps names or that one of those depends on, or to the
minimal Debian system (the essential packages and apt, as debootstrap's
minbase makes it). Without dpkg the check is skipped (status 77).

  programs.py [--source DIR] [--deps FILE] [FILE...]   check (default: the tree)
  programs.py --self-test                               the shell reader's cases
"""

import os
import re
import shutil
import subprocess
import sys

KEYWORDS = {
    "if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done", "case",
    "esac", "in", "select", "function", "time", "!", "{", "}", "[[", "]]", "coproc",
}
BUILTINS = {
    ".", ":", "[", "alias", "bg", "bind", "break", "builtin", "caller", "cd", "command",
    "compgen", "complete", "compopt", "continue", "declare", "dirs", "disown", "echo",
    "enable", "eval", "exec", "exit", "export", "false", "fc", "fg", "getopts", "hash",
    "help", "history", "jobs", "kill", "let", "local", "logout", "mapfile", "popd",
    "printf", "pushd", "pwd", "read", "readarray", "readonly", "return", "set", "shift",
    "shopt", "source", "suspend", "test", "times", "trap", "true", "type", "typeset",
    "ulimit", "umask", "unalias", "unset", "wait",
}
# Programs that run another program: (options taking a value, positionals
# before the program). The wrapper is checked itself, then the program.
WRAPPERS = {
    "sudo": ({"-u", "-g", "-C", "-D", "-h", "-p", "-r", "-t", "-U"}, 0),
    "env": ({"-u", "-C", "-S"}, 0),
    "nice": ({"-n"}, 0),
    "ionice": ({"-c", "-n", "-p"}, 0),
    "nohup": (set(), 0),
    "setsid": (set(), 0),
    "stdbuf": ({"-i", "-o", "-e"}, 0),
    "timeout": ({"-s", "-k", "--signal", "--kill-after"}, 1),
    "xvfb-run": ({"-n", "-s", "-f", "-e", "-p", "--server-num", "--server-args"}, 0),
    "dbus-run-session": ({"--config-file", "--dbus-daemon"}, 0),
    "dbus-launch": (set(), 0),
    "runuser": ({"-u", "-g", "-G", "-c", "-s", "-w"}, 0),
    "flock": ({"-w", "-E", "-c"}, 1),
    "taskset": (set(), 1),
    "unshare": (set(), 0),
    "prlimit": (set(), 0),
    "strace": ({"-o", "-e", "-p", "-s"}, 0),
    "valgrind": (set(), 0),
    "xargs": ({"-n", "-I", "-P", "-L", "-d", "-s", "-a", "-E"}, 0),
}
# Builtins that run their first word.
RUNNERS = {"exec", "command", "builtin", "time"}
# Programs whose first word is not for this machine to run: a Windows
# program, a program inside another root.
FOREIGN = {"wine", "wine64", "chroot"}
SHELLS = {"bash", "sh", "dash"}


class Word:
    def __init__(self, text, line, literal, nested, quoted):
        self.text = text  # with quotes removed
        self.line = line
        self.literal = literal  # no expansion in it
        self.nested = nested  # command texts of $(...), `...`, <(...)
        self.quoted = quoted  # some part of it was quoted


class Reader:
    """A bash text as words and operators; heredoc bodies are kept aside."""

    def __init__(self, text, line=1):
        self.s = text
        self.i = 0
        self.line = line
        self.tokens = []  # ("word", Word) | ("op", text, line) | ("redir", text, line)
        self.heredocs = []  # [delimiter, strip_tabs, body lines, first line, token index]
        self._pending = []

    def run(self):
        s = self.s
        while self.i < len(s):
            c = s[self.i]
            if c == "\n":
                self.tokens.append(("op", "\n", self.line))
                self.i += 1
                self.line += 1
                self._bodies()
            elif c in " \t":
                self.i += 1
            elif c == "\\" and s[self.i + 1 : self.i + 2] == "\n":
                self.i += 2
                self.line += 1
            elif c == "#":
                while self.i < len(s) and s[self.i] != "\n":
                    self.i += 1
            elif s.startswith("((", self.i) and self._command_start():
                self.i = self._matching(self.i + 1, "(", ")") + 1
                if s[self.i : self.i + 1] == ")":
                    self.i += 1
            elif c in ";&|()":
                for op in (";;&", ";;", ";&", "&&", "||", "|&", "&>>", "&>", ";", "&", "|", "(", ")"):
                    if s.startswith(op, self.i):
                        break
                if op.startswith("&>"):
                    self._redir(op)
                    continue
                self.tokens.append(("op", op, self.line))
                self.i += len(op)
            elif c in "<>" or (c.isdigit() and re.match(r"\d+[<>]", s[self.i :])):
                if s.startswith("<(", self.i) or s.startswith(">(", self.i):
                    self._word()
                    continue
                m = re.match(r"\d*(<<<|<<-|<<|<>|<&|>&|>>|>\||<|>)", s[self.i :])
                self._redir(m.group(0))
            else:
                self._word()
        return self

    def _command_start(self):
        if not self.tokens:
            return True
        last = self.tokens[-1]
        return last[0] == "op" or (
            last[0] == "word" and last[1].text in ("then", "do", "else", "elif", "if", "while", "until", "!", "{", "for"))

    def _redir(self, op):
        self.i += len(op)
        self.tokens.append(("redir", op, self.line))
        if op.lstrip("0123456789") in ("<<", "<<-"):
            while self.s[self.i] in " \t":
                self.i += 1
            start = len(self.tokens)
            self._word()
            delim = self.tokens[start][1].text if len(self.tokens) > start else ""
            self._pending.append([delim, op.endswith("-"), [], self.line + 1, len(self.tokens)])

    def _bodies(self):
        for doc in self._pending:
            delim, strip, body = doc[0], doc[1], doc[2]
            while self.i < len(self.s):
                end = self.s.find("\n", self.i)
                end = len(self.s) if end < 0 else end
                row = self.s[self.i : end]
                self.i = end + 1
                self.line += 1
                if (row.lstrip("\t") if strip else row) == delim:
                    break
                body.append(row)
            self.heredocs.append(doc)
        self._pending = []

    def _matching(self, at, open_c, close_c):
        """Index of the close_c matching s[at] == open_c, quotes respected."""
        depth, i, s = 0, at, self.s
        while i < len(s):
            c = s[i]
            if c == "\\":
                i += 2
                continue
            if c == "#" and (i == 0 or s[i - 1] in " \t\n("):
                # A comment (inside an array's words too) ends at its line.
                end = s.find("\n", i)
                i = len(s) if end < 0 else end
                continue
            if c == "'" :
                i = s.find("'", i + 1)
                if i < 0:
                    return len(s)
            elif c == '"':
                i = self._dquote_end(i)
            elif c == "\n":
                self.line += 1
            elif c == open_c:
                depth += 1
            elif c == close_c:
                depth -= 1
                if depth == 0:
                    return i
            i += 1
        return len(s)

    def _dquote_end(self, i):
        s = self.s
        i += 1
        while i < len(s) and s[i] != '"':
            if s[i] == "\\":
                i += 1
            elif s.startswith("$(", i):
                i = self._matching(i + 1, "(", ")")
            elif s[i] == "\n":
                self.line += 1
            i += 1
        return i

    def _word(self):
        s, start_line = self.s, self.line
        text, literal, nested, quoted = [], True, [], False

        def substitution(at):  # s[at] is "(" of $( or <( or >(
            end = self._matching(at, "(", ")")
            nested.append((s[at + 1 : end], self.line))
            return end + 1

        while self.i < len(s):
            c = s[self.i]
            if c in " \t\n;&|()<>":
                if c in "<>" and s.startswith("(", self.i + 1):
                    self.i = substitution(self.i + 1)
                    literal = False
                    continue
                if c == "(" and text and text[-1] in ("=", "@", "?", "*", "+", "!"):
                    # an array assignment a=(...) or an extended glob
                    end = self._matching(self.i, "(", ")")
                    text.append(s[self.i : end + 1])
                    self.i = end + 1
                    continue
                break
            if c == "\\":
                text.append(s[self.i + 1 : self.i + 2])
                self.i += 2
            elif c == "'":
                end = s.find("'", self.i + 1)
                end = len(s) if end < 0 else end
                text.append(s[self.i + 1 : end])
                self.line += s.count("\n", self.i, end)
                self.i = end + 1
                quoted = True
            elif s.startswith("$'", self.i):
                end = self.i + 2
                while end < len(s) and s[end] != "'":
                    end += 2 if s[end] == "\\" else 1
                text.append(s[self.i + 2 : end])
                self.i = end + 1
                quoted = True
            elif c == '"':
                end = self.i + 1
                part = []
                while end < len(s) and s[end] != '"':
                    if s[end] == "\\" and end + 1 < len(s):
                        part.append(s[end + 1])
                        end += 2
                        continue
                    if s.startswith("$((", end):
                        close = self._matching(end + 1, "(", ")")
                        part.append("$")
                        literal = False
                        end = close + 1
                        continue
                    if s.startswith("$(", end):
                        end = substitution(end + 1)
                        part.append("$")
                        literal = False
                        continue
                    if s[end] == "`":
                        close = s.find("`", end + 1)
                        nested.append((s[end + 1 : close], self.line))
                        part.append("$")
                        literal = False
                        end = close + 1
                        continue
                    if s[end] == "$":
                        literal = False
                    if s[end] == "\n":
                        self.line += 1
                    part.append(s[end])
                    end += 1
                text.append("".join(part))
                self.i = end + 1
                quoted = True
            elif s.startswith("$((", self.i):
                self.i = self._matching(self.i + 1, "(", ")") + 1
                if s[self.i : self.i + 1] == ")":
                    self.i += 1
                text.append("$")
                literal = False
            elif s.startswith("$(", self.i):
                self.i = substitution(self.i + 1)
                text.append("$")
                literal = False
            elif s.startswith("${", self.i):
                end = self._matching(self.i + 1, "{", "}")
                inner = s[self.i : end + 1]
                for m in re.finditer(r"\$\(", inner):
                    close = self._matching(self.i + m.start() + 1, "(", ")")
                    nested.append((s[self.i + m.start() + 2 : close], self.line))
                text.append(inner)
                self.i = end + 1
                literal = False
            elif c == "`":
                end = s.find("`", self.i + 1)
                nested.append((s[self.i + 1 : end], self.line))
                text.append("$")
                self.i = end + 1
                literal = False
            else:
                if c == "$":
                    literal = False
                text.append(c)
                self.i += 1
        self.tokens.append(("word", Word("".join(text), start_line, literal, nested, quoted)))


class Calls:
    """The programs bash texts call: [(name, file, line)], and the functions
    they define. A function that runs its arguments ("$@", "${@:2}", after
    any shift) makes its argument a program where it is called; an array
    used as a command's first words ("${as_user[@]}" CMD) makes its first
    element one."""

    def __init__(self, file=""):
        self.file = file
        self.calls = []
        self.functions = set()
        # function -> {file: arguments before the program}; two scripts may
        # each have a function of the same name that runs its arguments.
        self.runners = {}
        self.shifts = {}  # (file, function) -> arguments shifted
        self.function_calls = []  # (name, file, line, [(text, literal)])
        self.arrays = {}  # name -> its first element, when a plain word
        self.array_uses = []  # (name, file, line)
        self._function = []  # [(name, brace depth)]
        self._depth = 0

    def resolve(self):
        """Adds the programs that runner functions and command arrays run."""
        done = 0
        while done < len(self.function_calls):
            name, file, line, args = self.function_calls[done]
            done += 1
            defined = self.runners.get(name, {})
            skip = defined.get(file)
            if skip is None and len(defined) == 1:
                skip = next(iter(defined.values()))  # from a sourced library
            if skip is None or len(args) <= skip:
                continue
            words = [Word(text, line, literal, [], False) for text, literal in args[skip:]]
            self.file, keep = file, self.file
            self._call(words)
            self.file = keep
        for name, file, line in self.array_uses:
            if self.arrays.get(name) is not None:
                self.calls.append((self.arrays[name], file, line))
        return self

    def read(self, text, line=1):
        reader = Reader(text, line).run()
        self._commands(reader.tokens)
        for doc in reader.heredocs:
            target = self._heredoc_target(reader.tokens, doc)
            if target and target.endswith(".sh"):
                self.read("\n".join(doc[2]), doc[3])
        return self

    @staticmethod
    def _heredoc_target(tokens, doc):
        # The word after a ">" redirection in the same command as the heredoc.
        at = doc[4] - 1
        while at > 0 and not (tokens[at][0] == "op" and tokens[at][1] == "\n"):
            at -= 1
        for k in range(at, min(len(tokens) - 1, doc[4] + 3)):
            if tokens[k][0] == "redir" and tokens[k][1].lstrip("0123456789") in (">", ">>", ">|"):
                nxt = tokens[k + 1]
                if nxt[0] == "word":
                    return nxt[1].text
        return None

    def _commands(self, tokens):
        i, n = 0, len(tokens)
        start = True
        mode = None  # "for": skip to the list's end; "case": patterns
        case_depth = []
        while i < n:
            kind = tokens[i][0]
            tok = tokens[i][1]
            if kind == "word":
                for text, line in tok.nested:
                    self.read(text, line)
            if kind == "op":
                if tok in (";;", ";&", ";;&") and case_depth:
                    mode = "pattern"
                elif tok in ("\n", ";") and mode == "for":
                    mode = None
                elif tok == ")" and mode == "pattern":
                    mode = None
                start = mode != "pattern"
                i += 1
                continue
            if kind == "redir":
                self._target(tokens, i + 1)
                i += 2  # the operator and its target
                continue
            word = tok
            if mode == "pattern":
                if word.text == "esac" and not word.quoted:
                    case_depth.pop()
                    mode = None
                    start = False
                i += 1
                continue
            if mode == "for":
                if word.text == "do":
                    mode = None
                    start = True
                i += 1
                continue
            if mode == "case-word":
                if word.text == "in":
                    mode = "pattern"
                i += 1
                continue
            if not start:
                i += 1
                continue
            text = word.text
            if not word.quoted and text == "{":
                self._depth += 1
            if not word.quoted and text == "}":
                self._depth -= 1
                if self._function and self._function[-1][1] == self._depth:
                    self._function.pop()
            if not word.quoted and text in KEYWORDS:
                if text in ("for", "select"):
                    mode = "for"
                elif text == "case":
                    case_depth.append(1)
                    mode = "case-word"
                elif text == "[[":
                    while i < n and not (tokens[i][0] == "word" and tokens[i][1].text == "]]"):
                        i += 1
                        if i < n and tokens[i][0] == "word":
                            for t, line in tokens[i][1].nested:
                                self.read(t, line)
                    start = False
                elif text == "function":
                    if i + 1 < n and tokens[i + 1][0] == "word":
                        self.functions.add(tokens[i + 1][1].text)
                        i += 1
                    start = False
                elif text in ("}", "fi", "done", "esac"):
                    start = False
                    if text == "esac" and case_depth:
                        case_depth.pop()
                i += 1
                continue
            if re.match(r"^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=", text):
                m = re.fullmatch(r"([A-Za-z_]\w*)\+?=\((.*)\)", text, re.S)
                if m and word.literal:
                    first = Reader(m.group(2)).run().tokens
                    if first and first[0][0] == "word" and first[0][1].literal:
                        self.arrays[m.group(1)] = first[0][1].text
                    elif first and first[0][0] == "word":
                        # A program named by a path ("$bin/tool"): the array
                        # is the command, what follows its arguments.
                        self.arrays[m.group(1)] = None
                i += 1  # an assignment; the command may follow
                continue
            # A function definition: NAME ( )
            if i + 2 < n and tokens[i + 1][:2] == ("op", "(") and tokens[i + 2][:2] == ("op", ")"):
                self.functions.add(text)
                self._function.append((text, self._depth))
                i += 3
                start = True
                continue
            i = self._command(tokens, i)
            start = False
        return self

    def _target(self, tokens, i):
        # A redirection's target may run commands: <<<"$(od f)", >"$(mktemp)".
        if i < len(tokens) and tokens[i][0] == "word":
            for text, line in tokens[i][1].nested:
                self.read(text, line)

    def _args(self, tokens, i):
        """The words of the command whose first word is tokens[i]."""
        words, n = [], len(tokens)
        while i < n and tokens[i][0] != "op":
            if tokens[i][0] == "redir":
                self._target(tokens, i + 1)
                i += 2
                continue
            words.append(tokens[i][1])
            i += 1
        return words, i

    def _command(self, tokens, i):
        words, end = self._args(tokens, i)
        for w in words[1:]:
            for text, line in w.nested:
                self.read(text, line)
        self._call(words)
        return end

    def _call(self, words):
        while words:
            first = words[0]
            name = first.text
            if not first.literal:
                m = re.fullmatch(r"\$\{?([a-z_]+)\}?", name)
                runs = re.fullmatch(r"\$(?:@|\{@\}|\{@:(\d+)\})", name)
                array = re.fullmatch(r"\$\{(\w+)\[@\]\}", name)
                if runs:
                    if self._function:
                        function = self._function[-1][0]
                        skip = self.shifts.get((self.file, function), 0) + int(runs.group(1) or 1) - 1
                        self.runners.setdefault(function, {}).setdefault(self.file, skip)
                    return
                if array:
                    if array.group(1) in self.arrays and self.arrays[array.group(1)] is None:
                        return
                    # A command's first words from an array, assignments after them.
                    self.array_uses.append((array.group(1), self.file, first.line))
                    words = words[1:]
                    while words and re.match(r"^[A-Za-z_]\w*=", words[0].text):
                        words = words[1:]
                    continue
                if m and m.group(1) in WRAPPERS:
                    name = m.group(1)
                else:
                    return
            if name in self.functions or (name not in BUILTINS and name not in KEYWORDS and "/" not in name):
                self.function_calls.append((name, self.file, first.line, [(w.text, w.literal) for w in words[1:]]))
            if name == "shift" and self._function:
                function = self._function[-1][0]
                count = int(words[1].text) if len(words) > 1 and words[1].text.isdigit() else 1
                self.shifts[(self.file, function)] = self.shifts.get((self.file, function), 0) + count
            if name in BUILTINS or name in KEYWORDS:
                if name == "trap" and len(words) > 1 and words[1].literal:
                    self.read(words[1].text, words[1].line)
                if name == "command" and len(words) > 1 and words[1].text.startswith("-"):
                    return  # command -v NAME looks a program up
                if name in RUNNERS:
                    words = [w for w in words[1:]]
                    while words and words[0].text.startswith("-") and words[0].literal:
                        words = words[1:]
                    continue
                return
            self.calls.append((name, self.file, first.line))
            if name in FOREIGN:
                return
            if name in SHELLS:
                for k, w in enumerate(words[1:-1], 1):
                    if w.text == "-c" and words[k + 1].quoted:
                        self.read(words[k + 1].text, words[k + 1].line)
                return
            if name == "find":
                for k, w in enumerate(words[:-1]):
                    if w.text in ("-exec", "-execdir", "-ok"):
                        self._call(words[k + 1 :])
                return
            if name not in WRAPPERS:
                return
            valued, positionals = WRAPPERS[name]
            rest = words[1:]
            while rest:
                t = rest[0].text
                if t == "--":
                    rest = rest[1:]
                    break
                if t.startswith("-") and rest[0].literal:
                    rest = rest[2:] if t in valued else rest[1:]
                elif name == "env" and "=" in t:
                    rest = rest[1:]
                else:
                    break
            if name == "flock" and rest and re.fullmatch(r"\d+", rest[0].text):
                return  # flock FD: no program
            rest = rest[positionals:]
            words = rest


def shell_calls(text):
    return Calls().read(text).resolve()


# ---- the tree's programs --------------------------------------------------

CPP_PATTERNS = [
    re.compile(r'\b(?:RunProgram|posix_spawnp|execlp|execvp)\(\s*(?:&?\w+,\s*)?"([^"]*)"'),
    re.compile(r'\b(?:std::)?(?:system|popen)\(\(?\s*"([^"]*)"'),
    re.compile(r'\bcommand\s*=\s*(?:std::string\()?"([^"]*)"'),
    re.compile(r'\{\s*"-c",\s*"((?:[^"\\]|\\.)*)"'),
]


def cpp_calls(text):
    found = []
    for pattern in CPP_PATTERNS:
        for m in pattern.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            literal = bytes(m.group(1), "utf-8").decode("unicode_escape")
            calls = shell_calls(literal).calls
            found += [(name, line) for name, _, _ in calls]
    return found


def is_shell(path):
    try:
        with open(path, "rb") as f:
            head = f.readline()
    except OSError:
        return False
    return path.endswith(".sh") or re.match(rb"#!\s*(/usr)?/bin/(env\s+)?(ba)?sh\b", head) is not None


def tree_files(source):
    shells, cpps, cmakes = [], [], []
    for folder in ("scripts", "scripts/lib", ".ci"):
        for name in sorted(os.listdir(os.path.join(source, folder))):
            path = os.path.join(source, folder, name)
            if os.path.isfile(path) and is_shell(path):
                shells.append(path)
    for root, dirs, files in os.walk(os.path.join(source, "tests")):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.endswith((".cpp", ".h")):
                cpps.append(path)
            elif name == "CMakeLists.txt":
                cmakes.append(path)
            elif is_shell(path):
                shells.append(path)
    return shells, cpps, cmakes


def own_executables(source):
    names = {"ssaver-show"}  # the name MATE's folder gives a show
    for root, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "fuzz"]
        if "CMakeLists.txt" in files:
            with open(os.path.join(root, "CMakeLists.txt")) as f:
                names |= set(re.findall(r"add_executable\(\s*([\w.+-]+)", f.read()))
    return names


def optional_packages(deps_script):
    """option -> the packages only `install-deps OPTION` adds."""
    with open(deps_script) as f:
        text = f.read()
    return {m.group(1): m.group(2).split()
            for m in re.finditer(r'"(--[\w-]+)" \]\]; then\s*packages\+=\(([^)]*)\)', text)}


def listed_packages(deps_script):
    with open(deps_script) as f:
        text = f.read()
    names = []
    for m in re.finditer(r"packages\+?=\(([^)]*)\)", text):
        body = re.sub(r"#[^\n]*", "", m.group(1))
        names += body.split()
    return names


# ---- dpkg ----------------------------------------------------------------


def installed_packages():
    out = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Depends}\t${Pre-Depends}\t${Provides}\t${db:Status-Status}\n"],
        capture_output=True, text=True, check=True).stdout
    packages, providers = {}, {}
    for row in out.splitlines():
        name, essential, depends, predepends, provides, status = (row.split("\t") + [""] * 6)[:6]
        if status in ("not-installed", "config-files", ""):
            continue  # no files on disk (an install under way still counts)
        packages[name] = (essential == "yes", depends + ", " + predepends)
        for p in provides.split(","):
            p = p.split("(")[0].strip()
            if p:
                providers.setdefault(p, set()).add(name)
    return packages, providers


def closure(roots, packages, providers):
    """The installed packages roots need, through Depends and Pre-Depends."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop().split(":")[0]
        for real in [name] if name in packages else sorted(providers.get(name, ())):
            if real in seen:
                continue
            seen.add(real)
            for group in packages[real][1].split(","):
                for alternative in group.split("|"):
                    dep = alternative.split("(")[0].strip().split(":")[0]
                    if dep and (dep in packages or dep in providers):
                        todo.append(dep)
    return seen


def owners(paths):
    """path -> package, for the paths dpkg knows."""
    if not paths:
        return {}
    out = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True).stdout
    found = {}
    for row in out.splitlines():
        if ": " not in row:
            continue
        pkgs, path = row.split(": ", 1)
        if "diversion" in pkgs:
            continue
        found[path] = pkgs.split(",")[0].strip().split(":")[0]
    return found


def link_chain(path):
    """The path, its /usr-merged twin, and each link it leads through."""
    chain, seen = [], set()
    while path and path not in seen:
        seen.add(path)
        twin = path[4:] if path.startswith("/usr/") else "/usr" + path
        chain += [path, twin]
        if not os.path.islink(path):
            break
        path = os.path.normpath(os.path.join(os.path.dirname(path), os.readlink(path)))
    real = os.path.realpath(chain[0])
    return chain + [real]


SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
# Calls no package can provide: install-deps runs apt-get through sudo when
# it is not root, before any package of its own is there.
EXEMPT = {("sudo", "scripts/install-deps")}


def check(source, deps_script, extra, only=False):
    if not shutil.which("dpkg") or not shutil.which("dpkg-query"):
        print("no dpkg here: skipped")
        return 77
    shells, cpps, cmakes = ([], [], []) if only else tree_files(source)
    shells += [p for p in extra if not p.endswith((".cpp", ".h"))]
    cpps += [p for p in extra if p.endswith((".cpp", ".h"))]
    found = Calls()
    for path in shells:
        with open(path, encoding="utf-8", errors="replace") as f:
            found.file = path
            found._function, found._depth = [], 0
            found.read(f.read())
    found.resolve()
    functions, calls = found.functions, list(found.calls)  # (program, file, line)
    for path in cpps:
        with open(path, encoding="utf-8", errors="replace") as f:
            calls += [(name, path, line) for name, line in cpp_calls(f.read())]
    for path in cmakes:
        with open(path) as f:
            text = f.read()
        for m in re.finditer(r"\bCOMMAND\s+([^\s)$]+)", text):
            calls.append((m.group(1), path, text.count("\n", 0, m.start()) + 1))
    own = own_executables(source)

    programs = {}
    for name, path, line in calls:
        if name in functions or name in own or name in BUILTINS or name in KEYWORDS:
            continue
        if "/" in name and not name.startswith("/"):
            continue  # a path into the tree or the build
        if not re.fullmatch(r"[\w./+-]+", name):
            continue  # a pattern, not a name
        where = os.path.relpath(path, source)
        if (name, where) not in EXEMPT:
            programs.setdefault(name, []).append((where, line))

    packages, providers = installed_packages()
    listed = listed_packages(deps_script)
    base = [p for p, (essential, _) in packages.items() if essential] + ["apt"]
    allowed = closure(listed + base, packages, providers)

    located = {}
    for name in programs:
        found = name if name.startswith("/") and os.path.exists(name) else shutil.which(name, path=SYSTEM_PATH)
        if found:
            located[name] = link_chain(found)
    owner = owners(sorted({p for chain in located.values() for p in chain}))

    # A script that runs `install-deps --bench` first may call what only that
    # installs; where those packages are not installed here, that is a note.
    pending = {}
    for option, extra in optional_packages(deps_script).items():
        if any(p not in packages for p in extra):
            for path in shells:
                with open(path, encoding="utf-8", errors="replace") as f:
                    if re.search(r"install-deps\s+" + re.escape(option) + r"\b", f.read()):
                        pending[os.path.relpath(path, source)] = option

    failures = 0
    for name in sorted(programs):
        where = ", ".join(f"{f}:{l}" for f, l in programs[name][:3])
        if name not in located and all(f in pending for f, _ in programs[name]):
            option = pending[programs[name][0][0]]
            print(f"{name} ({where}): not installed; not checked until scripts/install-deps {option} runs")
            continue
        if name not in located:
            print(f"{name} ({where}): no installed package provides it; "
                  "add the package that does to scripts/install-deps")
            failures += 1
            continue
        package = next((owner[p] for p in located[name] if p in owner), None)
        if package is None:
            print(f"{name} ({where}): {located[name][0]} belongs to no package")
            failures += 1
        elif package not in allowed:
            print(f"{name} ({where}): from the package {package}, which scripts/install-deps "
                  "does not install")
            failures += 1
    print(f"{len(programs)} programs called, {failures} not from scripts/install-deps")
    return 1 if failures else 0


# ---- the reader's own cases ----------------------------------------------

CASES = [
    ("plain words and a pipe", "grep -q x file | sed 's/a/b/' >out 2>&1", ["grep", "sed"]),
    ("operators and lists", "a && b || c; d & e\nf", ["a", "b", "c", "d", "e", "f"]),
    ("assignments before a command", "LANG=C FOO=\"a b\" sort -u", ["sort"]),
    ("command substitutions, nested and quoted", 'x=$(cut -c1 "$(head -1 f)")\necho "$(tail -1 g)" `wc -l`',
     ["cut", "head", "tail", "wc"]),
    ("arithmetic is no command", "echo $(( (a << 2) | 1 )) && (( n > 1 )) && expr 1", ["expr"]),
    ("[[ ]] operators do not start commands", "[[ -n $a && $b == x ]] && touch f", ["touch"]),
    ("case patterns are not commands", "case $x in\n  a|b) ls ;;\n  *) stat f ;;\nesac\nid",
     ["ls", "stat", "id"]),
    ("for lists are not commands", "for p in xrandr xdotool; do md5sum $p; done", ["md5sum"]),
    ("functions, keywords and builtins", "f() { local a; printf x; }\nif ! f; then mktemp; fi",
     ["mktemp"]),
    ("wrappers: the wrapper and its program",
     "sudo -u nobody env A=1 timeout -s KILL 5 xdotool key a\n$sudo apt-get update\nexec 3>f\nexec cvt 1 2",
     ["sudo", "env", "timeout", "xdotool", "sudo", "apt-get", "cvt"]),
    ("shell text run elsewhere", "bash -c 'xrandr --listmonitors' && trap 'pkill -P $$' EXIT",
     ["bash", "xrandr", "pkill"]),
    ("find -exec and xargs", "find . -name x -exec chmod 600 {} + ; ls | xargs -0 -n 1 file",
     ["find", "chmod", "ls", "xargs", "file"]),
    ("here-strings are data", "read -r a <<<\"$(od -An f)\"\ng() { :; }\nstat x", ["od", "stat"]),
    ("arithmetic for loops", "for ((i = 0; i < n; i++)); do sum x; done", ["sum"]),
    ("heredoc bodies are data", "cat >f <<EOF\nnotacommand arg\nEOF\nstat g", ["cat", "stat"]),
    ("a heredoc written as a script is read", "cat >\"$w/s.sh\" <<X\nmate-screensaver --no-daemon\nX\n",
     ["cat", "mate-screensaver"]),
    ("comments and quotes", "# grep\necho '# not' \"a;b\" # sed\nmd5sum x", ["md5sum"]),
    ("process substitution", "diff <(sort a) <(sort b)", ["diff", "sort", "sort"]),
    ("command -v looks up, runs nothing", "command -v cvt >/dev/null || exit 77", []),
    ("variables are not programs, an array's first word is", 'cmd=(a b); "${cmd[@]}"; $bin/ssaver x', ["a"]),
    ("functions that run their arguments",
     "w() { local t=$1\n shift\n until \"$@\"; do sleep 1; done; }\nu() { env A=1 \"${as[@]}\" \"$@\"; }\n"
     "as=(setpriv --reuid=1)\nw 10 u xrandr -q\nw 5 \"$bin/x\"",
     ["sleep", "env", "xrandr", "setpriv"]),
    ("command arrays and what follows them",
     "s=(env -u X)\n\"${s[@]}\" A=1 sway -c f", ["env", "sway"]),
    ("wine's program is not this machine's", "wine64 ssaver-pack.exe bind", ["wine64"]),
    ("a comment in an array's words", "rows=(\n  # the build's own\n  a=1\n)\nf() { :; }\nf\nstat x",
     ["stat"]),
    ("an array that names a program by its path is the command",
     'pack=("$bin/ssaver-pack")\n"${pack[@]}" settings x', []),
]


def self_test():
    failures = 0
    for title, text, expected in CASES:
        found = shell_calls(text)
        got = sorted(name for name, _, _ in found.calls if name not in found.functions)
        expected = sorted(expected)
        if got != expected:
            print(f"FAIL {title}: {got} != {expected}")
            failures += 1
    cpp = 'RunProgram("sh", {"-c", "exec \\"$0\\" x"});\nconst std::string command = std::string("convert ") + p;\nstd::system(("rm -rf \'" + d).c_str());'
    got = sorted(name for name, _ in cpp_calls(cpp))
    if got != ["convert", "rm", "sh"]:
        print(f"FAIL C++ calls: {got}")
        failures += 1
    # A call of cvt is caught when xcvt leaves the list.
    if shutil.which("dpkg") and shutil.which("cvt", path=SYSTEM_PATH):
        import contextlib, io, tempfile
        source = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
        with open(os.path.join(source, "scripts", "install-deps")) as f:
            deps_text = f.read()
        with tempfile.TemporaryDirectory() as work:
            deps, script = os.path.join(work, "install-deps"), os.path.join(work, "monitors.sh")
            with open(deps, "w") as f:
                f.write(re.sub(r"\bxcvt\b", "", deps_text))
            with open(script, "w") as f:
                f.write('xrandr --newmode m $(cvt 640 480 | sed -n "s/^Modeline//p")\n')
            for deps_file, want in ((deps, 1), (os.path.join(source, "scripts", "install-deps"), 0)):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    status = check(source, deps_file, [script], only=True)
                if status != want or (want == 1 and not out.getvalue().startswith("cvt ")):
                    print(f"FAIL cvt with {'no ' if want else ''}xcvt listed: status {status}\n{out.getvalue()}")
                    failures += 1
    print(f"{len(CASES) + 1} cases, {failures} failed")
    return 1 if failures else 0


def main(argv):
    if argv[1:2] == ["--self-test"]:
        return self_test()
    source = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    deps, extra, args = None, [], argv[1:]
    while args:
        if args[0] == "--source":
            source, args = args[1], args[2:]
        elif args[0] == "--deps":
            deps, args = args[1], args[2:]
        else:
            extra, args = extra + [args[0]], args[1:]
    return check(source, deps or os.path.join(source, "scripts", "install-deps"), extra)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
