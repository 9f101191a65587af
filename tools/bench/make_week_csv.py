#!/usr/bin/env python3
"""A week of the sensor test at a 1 s interval (604 800 rows), as the test
writes its CSV file: Windows-1252, CR LF, ";" between fields, the header once.
Weather in daily waves, rain and service reports now and then, two outages.

    tools/bench/make_week_csv.py week.csv
"""
import datetime
import math
import random
import sys

DIRS = ["Fehler WF", "Nord", "Nord-Ost", "Ost", "Süd-Ost", "Süd", "Süd-West", "West", "Nord-West", ""]
HEADER = ("Windrichtung;Windstärke [km/h];" +
          ";".join("Wert Sonne %s [klx]" % z for z in
                   ["NO", "NM", "NU", "OO", "OM", "OU", "SO", "SM", "SU", "WO", "WM", "WU"]) +
          ";Regenmeldung;Servicemeldung Nord;Servicemeldung Ost;Servicemeldung Süd;"
          "Servicemeldung West;Datum;Uhrzeit")


def main(path, rows=604_800):
    rnd = random.Random(7)
    start = datetime.datetime(2027, 1, 4, 0, 0, 0)
    out = open(path, "wb")
    out.write((HEADER + "\r\n").encode("cp1252"))
    t = start
    wind = 10.0
    direction = 3
    written = 0
    while written < rows:
        second = written
        day = (second % 86400) / 86400.0
        sun = max(0.0, math.sin((day - 0.25) * 2 * math.pi))
        wind = min(120.0, max(0.0, wind + rnd.uniform(-1.5, 1.5)))
        if rnd.random() < 0.002:
            direction = rnd.randrange(0, 10)
        rain = "Ja" if (second // 3600) % 29 == 3 else "Nein"
        service = ["Ja" if (second // 600) % (97 + 13 * f) == 5 else "Nein" for f in range(4)]
        facades = [int(sun * (60 + 20 * f)) % 256 for f in range(4)]
        fields = [DIRS[direction], str(int(wind))]
        for v in facades:
            fields += [str(v)] * 3
        fields += [rain] + service + [t.strftime("%d.%m.%y"), t.strftime("%H:%M:%S")]
        out.write((";".join(fields) + "\r\n").encode("cp1252"))
        written += 1
        # Two outages: 10 minutes on the second day, an hour on the fifth.
        step = 1
        if written == 86400 + 3600:
            step = 601
        elif written == 4 * 86400 + 7200:
            step = 3601
        t += datetime.timedelta(seconds=step)
    out.close()


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 604_800)
