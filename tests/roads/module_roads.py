#!/usr/bin/env python3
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

# Per module: the road's file, the product tile, the first screen of the module (opened by id
# from the saved-server list) and the menus no row or tile names, each opened by its id from
# the list whose selected row it describes.
MODULES = {
    "APP_MYSQL": ("mysql", "MySql", "SCREEN_MYSQL_HOME",
                  {"SCREEN_MYSQL_DATABASES": "SCREEN_MYSQL_DATABASE",
                   "SCREEN_MYSQL_TABLE": "SCREEN_MYSQL_TABLE_HOME"}),
    "APP_POSTGRESQL": ("postgresql", "PostgreSQL", "SCREEN_POSTGRESQL_HOME",
                       {"SCREEN_POSTGRESQL_SCHEMA": "SCREEN_POSTGRESQL_SCHEMA_HOME",
                        "SCREEN_POSTGRESQL_SCHEMA_TABLE": "SCREEN_POSTGRESQL_TABLE_HOME"}),
    "APP_SQLSERVER": ("sqlserver", "Sql Server", "SCREEN_SQLSERVER_HOME",
                      {"SCREEN_SQLSERVER_DATABASES": "SCREEN_SQLSERVER_DATABASE_HOME",
                       "SCREEN_SQLSERVER_DATABASE_TABLE": "SCREEN_SQLSERVER_TABLE_HOME_ID"}),
    "APP_ORACLE": ("oracle", "Oracle", "SCREEN_ORACLE_USERS",
                   {"SCREEN_ORACLE_USERS": "SCREEN_ORACLE_USER_HOME",
                    "SCREEN_ORACLE_TABLE": "SCREEN_ORACLE_TABLE_HOME"}),
    "APP_DB2": ("db2", "DB2", "SCREEN_DB2_SCREEN_DB2_SCHEMA",
                {"SCREEN_DB2_SCREEN_DB2_SCHEMA": "SCREEN_DB2_SCHEMA_HOME",
                 "SCREEN_DB2_TABLE": "SCREEN_DB2_TABLE_HOME"}),
}
# Seconds a road may take: each screen pushed and popped is a few tenths of a second.
TIMEOUT = 600
# Where a menu's tile controls lie on a pad: three tiles a row.
TILE_X = [311, 642, 984]
TILE_Y, TILE_ROW = 128, 60


class Road:
    def __init__(self, application, screens, action_columns):
        self.application = application
        self.name, self.tile, self.start, self.anchors = MODULES[application]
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
            "# object action once where a list offers it. Written by module_roads.py. The menus no row or",
            "# tile names are opened by their ids (\"open screen\") from the list whose selected row they",
            "# describe, and the children below them too, since the chain's segue there is the studio's.",
            "# The saved-server list's own data controller is not there yet: its screen says so, and the",
            "# module's first screen is opened from it by its id.")
        self.write("# needs: fake-bridge", "# needs: seeded-home", f"# timeout: {TIMEOUT}",
                   'expect text "Bridges"', "wait idle", 'tap view 2000 in text "127.0.0.1"', "wait idle",
                   f'tap view 2000 in text "{self.tile}"', "wait idle", 'expect alert "Error"', 'press alert "OK"',
                   f"open screen {self.start}", "wait idle")

    def menu(self, screen, by_id):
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
            self.visit(tile, by_id)
            self.write("back")

    def actions(self, screen, by_id):
        buttons = screen.get("buttonBits") or []
        if 8 in buttons:
            self.write("tap view 8", "wait idle", f'expect text "-- {self.entity(screen)} script from the fake bridge"')
            self.snap("studio")
            # The studio has no navigation bar: its tab has the Back.
            self.write('tap text "Back"', "wait idle")
        for button in (13, 25):
            # Below a menu opened by its id the chain's segue is the studio's: the result screen
            # is reached only from the lists a person reaches.
            if button in buttons and (button == 13 or screen.get("helpCommand")) and not by_id:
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

    def list(self, screen, by_id, first):
        text = self.row_text(screen)
        self.write(f"# {screen['title']} ({screen['id']})", f'expect text "{text}"')
        self.snap("list")
        if not first:
            return
        selected = bool(screen.get("keyFields"))
        if selected:
            self.write(f'tap text "{text}"')
            self.actions(screen, by_id)
            if screen["id"] in self.anchors:
                self.write(f"open screen {self.anchors[screen['id']]}", "wait idle")
                self.visit(self.anchors[screen["id"]], True)
                self.write("back")
        child = screen.get("childscreen")
        if child in self.rows and child != "SCREEN_QUERY_STUDIO" and child not in self.visited:
            if by_id:
                if not selected:
                    self.write(f'tap text "{text}"')
                self.write(f"open screen {child}", "wait idle")
            else:
                self.write(f'tap view 2000 in text "{text}"', "wait idle")
            self.visit(child, by_id)
            self.write("back")

    def visit(self, screen_id, by_id=False):
        screen = self.rows[screen_id]
        first = screen_id not in self.visited
        self.visited.add(screen_id)
        if screen.get("contentismenu"):
            if first:
                self.menu(screen, by_id)
        else:
            self.list(screen, by_id, first)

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
