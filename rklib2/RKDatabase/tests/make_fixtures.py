#!/usr/bin/env python3
"""Data sources of the database tests, made once per run.

FOLDER/system/odbcinst.ini   the SQLite and PostgreSQL drivers, and the file-DSN folder
FOLDER/system/odbc.ini       the system DSN "ShopSys"
FOLDER/user/odbc.ini         the user DSN "Shop"
FOLDER/filedsn/shop.dsn      a file DSN of the same database
FOLDER/shop.db               Stock (Id key, Name, Qty, Price, Stamp, Day,
                             Note, Blob) and Log
FOLDER/expected.txt          the rows as python's sqlite3 reads them
"""
import os
import sqlite3
import sys

DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
POSTGRES_DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so"


def main(folder):
    for sub in ("system", "user", "filedsn"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    db = os.path.join(folder, "shop.db")
    if os.path.exists(db):
        os.remove(db)
    con = sqlite3.connect(db)
    con.executescript("""
        CREATE TABLE Stock (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Qty INTEGER, Price DOUBLE,
                            Stamp TIMESTAMP, Day DATE, At TIME, Note TEXT, Blob LONGVARBINARY,
                            "Unit Price" DOUBLE);
        CREATE TABLE Log (Who VARCHAR(20), Hits INTEGER);
    """)
    rows = [
        (1, "Bolt", 5, 2.5, "2004-05-03 14:30:00", "2004-05-03", "10:05:07", "a\r\nb", b"\x00\x01\x02", 1.25),
        (2, "O'Neil", 7, 3.75, "2005-01-02 03:04:05", "2005-01-02", "23:59:58", "x" * 10000, bytes(range(256)) * 40, None),
        (3, "Caf\u00e9", None, None, None, None, None, None, None, 9.0),
    ]
    con.executemany("INSERT INTO Stock VALUES (?,?,?,?,?,?,?,?,?,?)", rows)
    for i in range(25):
        con.execute("INSERT INTO Log VALUES (?, ?)", ("user%02d" % i, i))
    con.commit()
    with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8") as out:
        for row in con.execute("SELECT Id, Name, Qty, Price FROM Stock ORDER BY Id"):
            out.write("|".join("" if v is None else str(v) for v in row) + "\n")
    con.close()

    system = os.path.join(folder, "system")
    with open(os.path.join(system, "odbcinst.ini"), "w") as f:
        f.write("[ODBC]\nFileDSNPath = %s\n\n" % os.path.join(folder, "filedsn"))
        # The driver stays loaded once loaded, so what it keeps is still
        # named when the leak checker looks at the end of a test program.
        f.write("[SQLite3]\nDescription = SQLite3 ODBC Driver\nDriver = %s\nDontDLClose = 1\n\n" % DRIVER)
        f.write("[PostgreSQL]\nDescription = PostgreSQL\nDriver = %s\nDontDLClose = 1\n" % POSTGRES_DRIVER)
    with open(os.path.join(system, "odbc.ini"), "w") as f:
        f.write("[ShopSys]\nDriver = SQLite3\nDescription = the shop\nDatabase = %s\n" % db)
    with open(os.path.join(folder, "user", "odbc.ini"), "w") as f:
        f.write("[Shop]\nDriver = SQLite3\nDescription = the shop\nDatabase = %s\nTimeout = 2000\n" % db)
    with open(os.path.join(folder, "filedsn", "shop.dsn"), "w") as f:
        f.write("[ODBC]\nDRIVER=SQLite3\nDatabase=%s\n" % db)


if __name__ == "__main__":
    main(sys.argv[1])
