#!/usr/bin/python3
"""Writes the roads of the database modules' screens, <module>-screens.script beside it, from
their transcribed screen tables (tests/fixtures/screens/module-screens.json) and what the fake
bridge answers their lists (one row whose values are the columns' lower-case names and "_1"):
every menu's tiles, every list's row, each action a list offers on its row, and each child.
Run it by hand after the tables change:

    module_roads.py
"""

import json
from pathlib import Path

HERE = Path(__file__).resolve().parent
TABLES = HERE.parent / "fixtures" / "screens" / "module-screens.json"

# Per module: the road's file, the product tile and the first screen of the module, opened by
# its id over the saved-server list (the roads <module>-logon.script log on to a saved server).
MODULES = {
    "APP_MYSQL": ("mysql", "MySql", "SCREEN_MYSQL_HOME"),
    "APP_POSTGRESQL": ("postgresql", "PostgreSQL", "SCREEN_POSTGRESQL_HOME"),
    "APP_SQLSERVER": ("sqlserver", "Sql Server", "SCREEN_SQLSERVER_HOME"),
    "APP_ORACLE": ("oracle", "Oracle", "SCREEN_ORACLE_USERS"),
    "APP_DB2": ("db2", "DB2", "SCREEN_DB2_SCREEN_DB2_SCHEMA"),
}
# Seconds a road may take: each screen pushed and popped is a few tenths of a second.
TIMEOUT = 600
# Where a menu's tile controls lie on a pad: three tiles a row.
TILE_X = [311, 642, 984]
TILE_Y, TILE_ROW = 128, 60


class Road:
    def __init__(self, application, screens, action_columns):
        self.application = application
        self.name, self.tile, self.start = MODULES[application]
        self.rows = {row["id"]: row for row in screens}
        self.action_columns = action_columns
        self.lines = []
        self.visited = set()
        self.snapped = set()

    def write(self, *lines):
        self.lines.extend(lines)

    def snap(self, kind):
        """One picture of each kind of screen."""
        if kind not in self.snapped:
            self.snapped.add(kind)
            self.write(f"snap {self.name}-{kind}.png")

    @staticmethod
    def row_text(screen):
        keys = screen.get("keyFields") or []
        return keys[0].lower() + "_1" if keys else "value_1"

    def entity(self, screen):
        if self.action_columns.get(screen["id"], {}).get("CONSTRAINT_TYPE") == "R":
            return "REF_CONSTRAINT"
        return screen.get("bridgeEntity") or "OBJECT"

    def header(self):
        self.write(
            f"# The {self.tile} screens against the fake bridge: every list and menu of the module, and each",
            "# object action once where a list offers it. Written by module_roads.py. Every screen is",
            "# opened as a person opens it, by a row's disclosure or a menu's tile, but the module's first",
            "# screen, which is opened by its id over its saved-server list.")
        self.write("# needs: fake-bridge", "# needs: seeded-home", f"# timeout: {TIMEOUT}",
                   'expect text "Bridges"', "wait idle", 'tap view 2000 in text "127.0.0.1"', "wait idle",
                   f'tap view 2000 in text "{self.tile}"', "wait idle",
                   f"open screen {self.start}", "wait idle")

    def menu(self, screen):
        self.write(f"# {screen['title']} ({screen['id']})")
        tiles = screen["childScreens"]
        for tile in tiles:
            self.write(f'expect text "{self.rows[tile]["title"]}"')
        self.snap("menu")
        for index, tile in enumerate(tiles):
            title = self.rows[tile]["title"]
            if title == screen["title"]:
                # The tile's text is the menu's title too: its control by where it lies.
                self.write(f"tap at {TILE_X[index % 3]} {TILE_Y + TILE_ROW * (index // 3)}", "wait idle")
            else:
                self.write(f'tap view 2000 in text "{title}"', "wait idle")
            self.visit(tile)
            self.write("back")

    def actions(self, screen):
        buttons = screen.get("buttonBits") or []
        if 8 in buttons:
            self.write("tap view 8", "wait idle", f'expect text "-- {self.entity(screen)} script from the fake bridge"')
            self.snap("studio")
            # The studio has no navigation bar: its tab has the Back.
            self.write('tap text "Back"', "wait idle")
        for button in (13, 25):
            if button in buttons and (button == 13 or screen.get("helpCommand")):
                answer = "database_1" if button == 13 and screen["id"].endswith("_DATABASES") else "object_1"
                self.write(f"tap view {button}", "wait idle", 'expect text "Result"', f'expect text "{answer}"')
                self.snap("result")
                self.write("back")
        for button, title in ((10, "Dependencies"), (11, "References")):
            if button in buttons:
                self.write(f"tap view {button}", "wait idle", f'expect text "{title}"', 'expect text "name_1"')
                self.snap(title.lower())
                self.write("back")
        for button, verb, done in ((14, "Start", "started"), (15, "Stop", "stopped")):
            if button in buttons:
                self.write(f"tap view {button}", 'expect alert "Confirmation"', f'expect text "{verb} the job?"')
                self.snap("job-question")
                self.write('press alert "Ok"', "wait idle", 'expect alert "Information"',
                           f'expect text "The job was {done}."', 'press alert "OK"')

    def list(self, screen, first):
        text = self.row_text(screen)
        self.write(f"# {screen['title']} ({screen['id']})", f'expect text "{text}"')
        self.snap("list")
        if not first:
            return
        if screen.get("keyFields"):
            self.write(f'tap text "{text}"')
            self.actions(screen)
        child = screen.get("childscreen")
        if screen.get("disclosure") and child in self.rows and child not in self.visited:
            self.write(f'tap view 2000 in text "{text}"', "wait idle")
            self.visit(child)
            self.write("back")

    def visit(self, screen_id):
        screen = self.rows[screen_id]
        first = screen_id not in self.visited
        self.visited.add(screen_id)
        if screen.get("contentismenu"):
            if first:
                self.menu(screen)
        else:
            self.list(screen, first)

    def text(self):
        self.header()
        self.visit(self.start)
        return "\n".join(self.lines) + "\n"


def main():
    tables = json.loads(TABLES.read_text())
    for module in tables["modules"]:
        if module["application"] not in MODULES:
            continue
        road = Road(module["application"], module["screens"], module.get("actionColumns", {}))
        (HERE / f"{road.name}-screens.script").write_text(road.text())


if __name__ == "__main__":
    main()
