"""Python's csv module on the data the C++ benchmark uses: prints the best of three runs in
seconds.

    csv.py write ROWS.json OUT.csv    time csv.writer(...).writerows on the rows
    csv.py read IN.csv                time list(csv.reader(...)) on the file

Run it with python3 -I: this file's name would otherwise hide the csv module.
"""
import csv
import json
import sys
import time


def best(run, repeat=3):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    mode = sys.argv[1]
    if mode == "write":
        with open(sys.argv[2], encoding="utf-8") as f:
            rows = json.load(f)

        def write():
            with open(sys.argv[3], "w", newline="", encoding="utf-8") as out:
                csv.writer(out, lineterminator="\n").writerows(rows)

        print(best(write))
    else:
        def read():
            with open(sys.argv[2], newline="", encoding="utf-8") as f:
                return list(csv.reader(f))

        print(best(read))


if __name__ == "__main__":
    main()
