"""INI files through Python's configparser, the peer of the profile tests.

    profile_oracle.py write FILE     writes a file of sections and entries
    profile_oracle.py dump FILE      prints every entry as SECTION|KEY|VALUE
"""
import configparser
import sys


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "write":
        c = configparser.ConfigParser(interpolation=None)
        c.optionxform = str
        c["Main"] = {"Name": "Reader One", "Score": "42", "Quoted": '"  kept  "'}
        c["Other Section"] = {"empty": "", "spaced": "a b  c"}
        with open(path, "w", newline="\r\n") as f:
            c.write(f, space_around_delimiters=False)
    else:
        c = configparser.ConfigParser(interpolation=None, strict=False)
        c.optionxform = str
        with open(path, encoding="latin-1") as f:
            c.read_file(f)
        for s in c.sections():
            for k, v in c[s].items():
                print(f"{s}|{k}|{v}")


main()
