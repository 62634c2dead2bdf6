#!/usr/bin/python3
"""validate_json.py SCHEMA FILE...: checks the schema against JSON Schema
2020-12 and every FILE against the schema, with python3-jsonschema (Debian's
package; 4.0 and later know Draft 2020-12). Prints each fault with its place
and exits 1 when there is one, 0 when every file is valid, 2 when the
validator cannot run here."""
import json
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError as e:
    print("validate_json: python3-jsonschema 4.0 or later is needed:", e, file=sys.stderr)
    sys.exit(2)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    faults = 0
    for name in argv[2:]:
        with open(name, "rb") as f:
            raw = f.read()
        try:
            doc = json.loads(raw.decode("utf-8"))  # strict: the files are UTF-8
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            print(f"{name}: not JSON in UTF-8: {e}")
            faults += 1
            continue
        for err in sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path)):
            place = "/".join(str(p) for p in err.absolute_path)
            # The message of a oneOf fault repeats the whole document.
            what = "fits neither a month's file nor the index" if err.validator == "oneOf" else err.message
            print(f"{name}: /{place}: {what}")
            # oneOf reports only that no branch fits: show why each did not.
            for sub in err.context or []:
                print(f"  /{'/'.join(str(p) for p in sub.absolute_path)}: {sub.message}")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
