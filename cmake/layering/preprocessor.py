"""Running the preprocessor, and reading what it says and what a file's text may include."""

import bisect
import os
import re
import subprocess
import tempfile

# What -H prints for each file the preprocessor opens: its depth in dots, then its path.
OPENED = re.compile(r"^(\.+) (.+)$", re.M)
# What -E -dI prints: the file of a line marker, or what an include line names (clang adds a comment after it).
DIRECTIVE = re.compile(r'^# \d+ "((?:[^"\\]|\\.)*)"|^#(include|include_next|import) (["<])([^">\n]*)[">]', re.M)
# The tokens of preprocessed text a directive may hide in: a raw string (group 1 its delimiter), and what its
# prefix or quote may sit in (a word, a number with digit separators, a string or character literal).
TOKEN = re.compile(r'(?:u8|[uUL])?R"([^()\\\s]{0,16})\(.*?\)\1"|[A-Za-z_]\w*|\.?\d(?:[eEpP][+-]|[\w.\'])*'
                   r'|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A line of a file's text that may be an include line, however written (a comment, %:, a macro), and what
# follows its keyword; the same, only where it opens a line, for a file of any name that holds one.
INCLUDE_ANYWHERE = re.compile(r"(?:#|%:|\?\?=)[^\n]*?\b(?:include|include_next|import)\b([^\n]*)")
INCLUDE_LINE = re.compile(r"^[ \t]*(?:#|%:|\?\?=)[ \t]*(?:include|include_next|import)\b", re.M)
COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
# How either compiler says a header was found nowhere, or an include line names nothing it can read.
MISSING = re.compile(r"fatal error: '?([^:'\n]+)'?(?:: No such file or directory| file not found)")
# The first error the compiler gives: where (a file, and its line and column), and what.
ERROR = re.compile(r"^(?:(.*?)((?::\d+){0,2}): )?(?:fatal )?error: (.*)$", re.M)
# An include line whose name a macro gives, that macro being defined nowhere the preprocessor read: where.
BY_MACRO = re.compile(r'^(.*?):(\d+):\d+: (?:fatal )?error: (?:#include(?:_next)? expects|expected) "FILENAME"', re.M)
UNREADABLE = re.compile(r"^.*(?:fatal )?error: (?:#include(?:_next)? expects|expected \"FILENAME\"|"
                        r"empty filename|.*(?:No such file or directory|file not found)).*$", re.M)


def decoded(data):
    """The compiler's output as text: a byte that is not UTF-8 (in a literal, or a file name) stays as it was."""
    return os.fsdecode(data)


def run(command, first, folder, env, read_past_missing):
    """Runs the preprocessor on `first` as its standard input; returns its status, output and errors as text.
    With `read_past_missing`, a header found nowhere (another system's) reads as if it were found empty."""
    with tempfile.TemporaryDirectory() as found_last:
        while True:
            # -H writes a few bytes at a time: to a file, that costs much less than to a pipe.
            with tempfile.TemporaryFile() as opened:
                result = subprocess.run(command + ["-idirafter", found_last], input=os.fsencode(first), cwd=folder,
                                        stdout=subprocess.PIPE, stderr=opened, env=env)
                opened.seek(0)
                errors = decoded(opened.read())
            missing = read_past_missing and MISSING.search(errors)
            empty = missing and os.path.normpath(os.path.join(found_last, missing.group(1)))
            if not empty or not empty.startswith(found_last + os.sep) or os.path.exists(empty):
                return result.returncode, decoded(result.stdout), errors
            os.makedirs(os.path.dirname(empty), exist_ok=True)
            open(empty, "w").close()


def opened(errors):
    """Each file -H says was opened: its depth and path."""
    return [(len(dots), path) for dots, path in OPENED.findall(errors)]


def directives(text):
    """Each line marker and include line of -E -dI's output, as (file of the marker, (directive, its opening
    quote or bracket, name included)); a line inside a raw string literal is neither."""
    raw = [match.span() for match in TOKEN.finditer(text) if match.group(1) is not None] if 'R"' in text else []
    starts = [start for start, _ in raw]
    for match in DIRECTIVE.finditer(text):
        at = bisect.bisect_right(starts, match.start()) - 1
        if at < 0 or match.start() >= raw[at][1]:
            yield match.group(1) and unescaped(match.group(1)), match.group(2) and match.group(2, 3, 4)


def unescaped(marker):
    """The file a line marker names: clang writes a byte that is not printable as \\ and three octal digits."""
    return os.fsdecode(re.sub(rb"\\([0-7]{1,3}|.)", lambda escape: bytes([int(escape.group(1), 8)])
                              if escape.group(1)[:1].isdigit() else escape.group(1), os.fsencode(marker)))


def dependencies(rule):
    """The files -M lists (what -MG found nowhere as its include line names it), as written and unescaped."""
    rule = rule.replace("\\\n", " ").split("\n", 1)[0]
    return [(word, re.sub(r"\\(.)", r"\1", word).replace("$$", "$") if "\\" in word or "$$" in word else word)
            for word in re.findall(r"(?:\\.|[^\s\\])+", rule.split(":", 1)[-1])]


def spliced(text):
    """The text with its lines continued by a backslash joined."""
    return re.sub(r"\\\r?\n", "", text)


def include_names(text):
    """What the include lines of a file's text may name: each name, and None for one the text does not show
    (a macro's, or a line written oddly). Lines in comments and strings count too: a name too many only costs
    a reading."""
    names = set()
    text = spliced(text)
    for version in (text, COMMENT.sub(" ", text)):
        for operand in INCLUDE_ANYWHERE.findall(version):
            written = re.match(r'\s*(?:"([^"\n]*)"|<([^>\n]*)>)', COMMENT.sub(" ", operand))
            names.add(written and (written.group(1) or written.group(2)))
    return names


def holds_include_line(text):
    """Whether a file's text holds an include line, wherever written (on its first line after a byte-order mark)."""
    return bool(INCLUDE_LINE.search(COMMENT.sub(" ", spliced(text.removeprefix("\ufeff")))))


def search_list(errors):
    """The folders -v says the preprocessor searches: for an include line naming its file in quotes, and then
    for every include line; None when it did not say."""
    listed = re.search(r'^#include "\.\.\." search starts here:\n(.*?)^#include <\.\.\.> search starts here:\n'
                       r'(.*?)^End of search list\.', errors, re.M | re.S)
    return listed and tuple([line.strip().removesuffix(" (framework directory)") for line in part.splitlines()]
                            for part in listed.groups())


def found(including, directive, search, folder):
    """The file an include line of the file `including` names, where the preprocessor finds it (None: nowhere)."""
    kind, opening, name = directive
    quoted, every = search
    places = ([os.path.dirname(including)] + quoted if opening == '"' else []) + every
    if kind == "include_next":  # Searched from after the folder the including file was found in.
        after = next((at for at, place in enumerate(places) if os.path.normpath(including).startswith(
            os.path.normpath(os.path.join(folder, place)) + os.sep)), None)
        places = places[after + 1:] if after is not None else places
    return next((path for path in (os.path.join(folder, place, name) for place in places) if os.path.isfile(path)),
                None)


def first_error(errors):
    """The compiler's first error: its file (None if it names none), its line and column as ":line:column", and
    its message."""
    error = ERROR.search(errors)
    return error and (error.group(1) or None, error.group(2), error.group(3).strip())


def includes_by_macro(errors):
    """Where an include line names its file by a macro defined nowhere the preprocessor read: (file, line)."""
    return [(path, int(line)) for path, line in BY_MACRO.findall(errors)]


def macro_included(text, line):
    """The macro that the include line on a line of a file's text names its file by (None if it names none)."""
    rest = spliced("\n".join(text.removeprefix("\ufeff").split("\n")[line - 1:]))
    named_by = re.match(r"[ \t]*(?:#|%:|\?\?=)[ \t]*(?:include|include_next|import)\b[ \t]*(?:/\*.*?\*/[ \t]*)*"
                        r"([A-Za-z_]\w*)", rest, re.S)
    return named_by and named_by.group(1)


def defines(text, macro):
    """Whether a file's text defines the macro."""
    return bool(re.search(rf"^[ \t]*(?:#|%:|\?\?=)[ \t]*define[ \t]+{re.escape(macro)}\b", spliced(text), re.M))


def unreadable_includes(errors):
    """The compiler's lines about an include it could not read: a header found nowhere, or no name."""
    return [line.strip() for line in UNREADABLE.findall(errors)]
