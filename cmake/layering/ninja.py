"""The commands the build runs, as its Ninja files hold them."""

import json
import os
import re
import subprocess


class Ninja:
    def __init__(self, build, program):
        self.build, self.program = build, program
        # Each file the build writes, and the rule that writes it.
        self.rule = dict(line.rsplit(": ", 1) for line in self.tool("targets", "all").splitlines() if ": " in line)

    def tool(self, *arguments):
        result = subprocess.run([self.program, "-C", self.build, "-t", *arguments], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, check=True)
        return os.fsdecode(result.stdout)

    def commands(self):
        """Each command the build runs (response files read into it): its kind (compile, link, custom, or
        other), output, first input, and command line."""
        for entry in json.loads(self.tool("compdb", "-x")):
            rule = self.rule.get(entry["output"], "")
            kind = ("compile" if re.match(r"(?:C|CXX)_COMPILER__", rule) else
                    "link" if "_LINKER__" in rule else "custom" if rule == "CUSTOM_COMMAND" else "other")
            yield kind, entry["output"], entry["file"], entry["command"]

    def rule_of(self, path):
        """The rule of the command that writes a file of the build folder (phony for none, None for no file)."""
        return self.rule.get(os.path.relpath(path, self.build))

    def writes(self, path):
        """Whether the build writes a file of the build folder, by a command of its own."""
        return self.rule_of(path) not in (None, "phony")

    def inputs(self, path):
        """The files the command that writes `path` reads, as given to it."""
        query = self.tool("query", os.path.relpath(path, self.build))
        return re.findall(r"^    (?:\| )?([^|\s].*)$", query.split("  outputs:")[0], re.M)
