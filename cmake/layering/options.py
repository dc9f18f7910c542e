"""The words of the build's commands as the check follows them: a compile's options, its launcher, and the
files a link names."""

import os
import shlex
from dataclasses import dataclass, field

# Options of a compile its preprocessor run leaves out, and how many words follow each.
LEFT_OUT = {"-o": 1, "-c": 0, "-MD": 0, "-MMD": 0, "-MP": 0, "-MG": 0, "-M": 0, "-MM": 0, "-MF": 1, "-MT": 1,
            "-MQ": 1, "-x": 1, "-E": 0, "-S": 0, "-H": 0}
# Options naming a file the preprocessor reads before the main file, in each way they may be written.
READ_FIRST = {"-include": "include", "--include": "include", "-imacros": "imacros", "--imacros": "imacros"}
# Launchers that run the compiler as given.
PASSING_LAUNCHERS = ("ccache", "sccache")
INCLUDE_FOLDERS = ("-I", "-iquote", "-isystem", "-idirafter", "--include-directory")


@dataclass
class Compile:
    """A compile command as the preprocessor alone runs it."""
    words: list                                   # the compiler and the options kept
    language: str = "c++"
    header: bool = False                          # it makes a precompiled header
    forced: list = field(default_factory=list)   # files it reads first: -imacros ones, then -include ones
    folders: list = field(default_factory=list)  # the include folders it searches
    unread: list = field(default_factory=list)   # options the check does not follow, as written

    def first_file(self, main, alone=False, before=()):
        """What the preprocessor reads from its standard input: the forced includes (`alone`, the files `before`
        instead), then `main`."""
        return "".join(f'#include "{path}"\n' for path in (list(before) if alone else self.forced) + [main])


def unwrapped(words):
    """The words with options handed on to the preprocessor (-Wp, -Xpreprocessor) or to clang's own front end
    (-Xclang) written as the driver's: the precompiled header clang is given that way too."""
    plain, at = [], 0
    while at < len(words):
        word = words[at]
        if word.startswith("-Wp,"):
            handed = word[4:].split(",")
            # -MD and -MMD take a file there.
            plain += [] if handed[0] in ("-MD", "-MMD") else handed
        elif word in ("-Xpreprocessor", "-Xclang") and at + 1 < len(words):
            handed = words[at + 1]
            if handed in ("-include", "-imacros", "-include-pch") and words[at + 2:at + 3] == [word]:
                plain += [handed, words[at + 3]] if at + 3 < len(words) else [handed]
                at += 2
            elif handed == "-emit-pch":  # writes the precompiled header, as -o does
                pass
            else:
                plain += [handed] if word == "-Xpreprocessor" else [word, handed]
            at += 1
        else:
            plain.append(word)
        at += 1
    return plain


def compile_of(words, main):
    """The compile command `words` (the compiler first) for the preprocessor alone; `main` is its source."""
    words = unwrapped(words)
    compile_ = Compile([words[0]], "c" if main.endswith(".c") else "c++")
    macros, includes, precompiled, at = [], [], [], 1
    while at < len(words):
        word, value = words[at], words[at + 1] if at + 1 < len(words) else ""
        name, _, joined = word.partition("=")
        if word in READ_FIRST or (name in READ_FIRST and name.startswith("--")):
            (macros if READ_FIRST[name] == "imacros" else includes).append(joined if name != word else value)
            at += 1 if name != word else 2
            continue
        if word == "-Xclang":  # an option of clang's front end the check does not know, and its value
            compile_.words += [word, value]
            at += 2
            continue
        glued = next((option for option in ("-include", "-imacros") if word.startswith(option)
                      and word != option and not word.startswith("-include-pch")), None)
        if glued:
            (macros if glued == "-imacros" else includes).append(word[len(glued):])
        elif word == "-include-pch":
            precompiled.append(value)
            at += 1
        elif word.startswith("@"):
            compile_.unread.append(word)
        elif word == "-x":
            compile_.language, compile_.header = value.replace("-header", ""), value.endswith("-header")
        elif word == "-c" and os.path.basename(value) == os.path.basename(main):
            at += 1
        elif word not in LEFT_OUT and not word.startswith(("-MF", "-MT", "-MQ")):
            compile_.words.append(word)
            folder = next((option for option in INCLUDE_FOLDERS if word.startswith(option)), None)
            if folder:
                compile_.folders.append(word[len(folder):].lstrip("=") or value)
        at += 1 + LEFT_OUT.get(word, 0)
    # A precompiled header stands for the header it was made from, which the command includes too.
    compile_.unread += [f"-include-pch {path}" for path in precompiled
                        if os.path.splitext(path)[0] not in includes]
    compile_.forced = macros + includes
    return compile_


def launcher_environment(words):
    """The environment a launcher gives the compiler ({} for none; None for a variable it unsets), or None for a
    launcher the check cannot follow: it follows env and cmake -E env, and ccache, which runs the compiler as
    given."""
    environment, at = {}, 0
    while at < len(words):
        program = os.path.basename(words[at])
        if program in PASSING_LAUNCHERS:
            at += 1
            continue
        if program == "env":
            at += 1
        elif program.startswith("cmake") and words[at + 1:at + 3] == ["-E", "env"]:
            at += 3
        else:
            return None
        while at < len(words):
            word = words[at]
            if word in ("-u", "--unset") and at + 1 < len(words):
                environment[words[at + 1]] = None
                at += 1
            elif word.startswith("--unset="):
                environment[word[8:]] = None
            elif "=" in word and not word.startswith("-"):
                name, value = word.split("=", 1)
                environment[name] = value
            else:
                break
            at += 1
    return environment


def link_inputs(words):
    """The inputs of a link or archive command, each with the index of the word that gives it: ("path", word,
    [word]) for a file it names, ("name", -l<name>, [its file names]) for one it looks for in the folders -L
    gives, ("unread", words, []) for one the check does not read (a response file, a linker script); and those
    folders."""
    inputs, folders, plain = [], [], []
    # A linker option handed on by the compiler: -Wl,<options> and -Xlinker <option>.
    for at, word in enumerate(words):
        if word.startswith("-Wl,"):
            plain += [(handed, at) for handed in word[4:].split(",")]
        elif word != "-Xlinker":
            plain.append((word, at))
    taking = ("-L", "-l", "--library-path", "--library", "-o", "-T", "--script")
    at = 0
    while at < len(plain):
        (word, index), value = plain[at], plain[at + 1][0] if at + 1 < len(plain) else ""
        # What an option gives: the next word, what follows its =, or what follows -L or -l in one word.
        option, _, joined = word.partition("=")
        given = value if word in taking else joined if option in taking else word[2:]
        at += 2 if word in taking else 1
        if option == "--library-path" or word.startswith("-L"):
            folders.append(given)
        elif option == "--library" or word.startswith("-l"):
            inputs.append(("name", f"-l{given}", [given[1:]] if given.startswith(":") else
                           [f"lib{given}.a", f"lib{given}.so"], index))
        elif word.startswith("@") or option in ("-T", "--script"):
            inputs.append(("unread", word if word.startswith("@") else f"{option} {given}", [], index))
        elif not word.startswith("-") and word:
            inputs.append(("path", word, [word], index))
    return inputs, folders


def shell_words(command):
    """The words of a command the shell runs (CMake's link commands join a few with &&)."""
    words = shlex.split(command) if any(quote in command for quote in "'\"\\") else command.split()
    return [word for word in words if word not in (":", "&&")]
