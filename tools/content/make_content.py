#!/usr/bin/env python3
"""The quiz content: the catalogue, the concept pictures and the spoken words, all made from the tables here.

    concepts.tsv    one row per concept: its main category, picture base name, emoji code points, where it
                    lives, which concepts it must not or may only be offered with, its word in each language
    categories.tsv  one row per main category: level, key, answer bubbles, how a freed picture moves, names
    texts.tsv       the interface texts and level names of each language

A concept's "where" is "shipped" (picture and sound are resources of the game), "media" (in both catalogues,
but picture and sound live only on the media server, so the game's media cache gets real use) or "served"
(only in the catalogue that the content server hands out, media only too).

    make_content.py shipped-catalogue OUT        writes the shipped catalogue (committed as a resource)
    make_content.py served-catalogue OUT SHIPPED writes the served catalogue; fails if SHIPPED is stale
    make_content.py pictures RENDERER GENERATED  renders every concept picture
    make_content.py speech LANG ESPEAK SOX GENERATED   speaks every word and category name of one language
    make_content.py outputs pictures|LANG GENERATED   lists the files the two commands above write
    make_content.py languages                    lists the language codes, one a line
"""

import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The language screen offers them in this order; each code is also espeak-ng's voice for it.
LANGUAGES = ["tr", "en", "de", "fr", "es", "ru", "ar", "it", "nl", "pl"]
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
LEVEL_COUNT = 8
# A language's texts in the order the game declares them; the flag picture is named after the language code.
LANGUAGE_MEMBERS = ["yesText", "noText", "language", "languageImageName", "closeDialogTitle", "priceDialogTitle",
                    "finishDialogTitle", "buyDialogTitle", "levelTitle", "categoryTitle", "marketCartTitle",
                    "marketShowcaseTitle", "parentsTitle", "parentsGateTitle", "parentsMusicVolume",
                    "parentsSoundVolume", "parentsWordAgain", "parentsRightAnswer", "parentsLanguage", "parentsProgress",
                    "parentsReset", "parentsResetAsk", "parentsResetAskAgain"]
# espeak-ng's default is a little fast for a three-year-old; a slightly raised pitch sounds friendlier.
SPEECH_RATE = "140"
SPEECH_PITCH = "60"


def read_table(name):
    with open(os.path.join(HERE, name), encoding="utf-8", newline="") as table:
        return list(csv.DictReader(table, delimiter="\t", quoting=csv.QUOTE_NONE))


def names_in(cell):
    return [] if cell == "-" else cell.split()


class Content:
    def __init__(self):
        self.concepts = read_table("concepts.tsv")
        self.categories = read_table("categories.tsv")
        self.texts = {row["text"]: row for row in read_table("texts.tsv")}
        known = {category["category"] for category in self.categories}
        for concept in self.concepts:
            if concept["category"] not in known:
                sys.exit(f"concepts.tsv: {concept['base']} belongs to {concept['category']}, which categories.tsv lacks")
            if concept["where"] not in ["shipped", "media", "served"]:
                sys.exit(f"concepts.tsv: {concept['base']} lives in \"{concept['where']}\", not shipped, media or served")
        for category in self.categories:
            members = [c for c in self.concepts if c["category"] == category["category"]]
            if not members:
                sys.exit(f"concepts.tsv: category {category['category']} has no concepts")
            category["members"] = members
            for number, concept in enumerate(members, start=1):
                concept["id"] = number
            for lang in LANGUAGES:
                words = [c[lang].casefold() for c in members]
                twice = sorted({word for word in words if words.count(word) > 1})
                if twice:
                    sys.exit(f"concepts.tsv: {category['category']} says {', '.join(twice)} twice in {lang}")
        pictures = [c["emoji"] for c in self.concepts]
        twice = sorted({emoji for emoji in pictures if pictures.count(emoji) > 1})
        if twice:
            sys.exit(f"concepts.tsv: the emoji {', '.join(twice)} pictures more than one concept")

    def in_catalogue(self, concept, served):
        return served or concept["where"] != "served"

    def in_media(self, concept):
        return concept["where"] != "shipped"

    def concept_ids(self, category, concept, column, served):
        present = {c["base"]: c["id"] for c in category["members"] if self.in_catalogue(c, served)}
        ids = []
        for base in names_in(concept[column]):
            if base not in present:
                sys.exit(f"concepts.tsv: {concept['base']} names {base} in {column}, which is no concept of {category['category']}")
            ids.append(str(present[base]))
        return ",".join(ids)

    def sub_category(self, lang, category, concept, served):
        return {
            "id": concept["id"],
            "name": concept[lang],
            "imageFileName": concept["base"] + ".png",
            "soundFileName": f"{lang}_{concept['base']}.ogg",
            "notCrossWith": self.concept_ids(category, concept, "notCrossWith", served),
            "crossWith": self.concept_ids(category, concept, "crossWith", served),
        }

    def main_category(self, lang, category, position, served):
        return {
            "id": int(category["level"]) * 10 + position,
            "name": category[lang],
            "packetType": str(position),
            "soundFileName": f"{lang}_cat_{category['category']}.ogg",
            "bubbleCount": int(category["bubbleCount"]),
            "categoryAnimationType": category["animation"],
            "subCategories": [self.sub_category(lang, category, c, served)
                              for c in category["members"] if self.in_catalogue(c, served)],
        }

    def level(self, lang, number, served):
        in_level = [c for c in self.categories if int(c["level"]) == number]
        return {
            "id": number,
            "name": self.texts[f"level{number}"][lang],
            "mainCategories": [self.main_category(lang, c, position, served)
                               for position, c in enumerate(in_level, start=1)],
        }

    def language(self, lang, served):
        record = {key: f"flag_{lang}.png" if key == "languageImageName" else self.texts[key][lang] for key in LANGUAGE_MEMBERS}
        record["levels"] = [self.level(lang, number, served) for number in range(1, LEVEL_COUNT + 1)]
        return record

    def catalogue_text(self, served):
        document = {"languages": [self.language(lang, served) for lang in LANGUAGES]}
        return json.dumps(document, ensure_ascii=False, indent=2) + "\n"

    # ------------------------------------------------------------ generated files

    def picture_jobs(self, generated):
        """(emoji code points, output path) for every picture."""
        jobs = []
        for concept in self.concepts:
            folder = (os.path.join(generated, "media") if self.in_media(concept)
                      else os.path.join(generated, "resources", "Sprites", "categoryImages"))
            jobs.append((concept["emoji"], os.path.join(folder, concept["base"] + ".png")))
        return jobs

    def speech_jobs(self, lang, generated):
        """(words, output path) for every spoken concept and category name of one language."""
        sounds = os.path.join(generated, "resources", "Sounds")
        jobs = []
        for concept in self.concepts:
            folder = os.path.join(generated, "media") if self.in_media(concept) else sounds
            jobs.append((concept[lang], os.path.join(folder, f"{lang}_{concept['base']}.ogg")))
        for category in self.categories:
            jobs.append((category[lang], os.path.join(sounds, "AnaKavramlar", f"{lang}_cat_{category['category']}.ogg")))
        return jobs


def write_text(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def make_folders(paths):
    for folder in sorted({os.path.dirname(path) for path in paths}):
        os.makedirs(folder, exist_ok=True)


def render_pictures(content, renderer, generated):
    jobs = content.picture_jobs(generated)
    make_folders(path for _, path in jobs)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as listing:
        listing.writelines(f"{emoji}\t{path}\n" for emoji, path in jobs)
    try:
        subprocess.run([renderer, EMOJI_FONT, listing.name], check=True)
    finally:
        os.unlink(listing.name)


def speak(tools, lang, words, path):
    espeak, sox = tools
    with tempfile.TemporaryDirectory() as scratch:
        wav = os.path.join(scratch, "word.wav")
        subprocess.run([espeak, "-v", lang, "-s", SPEECH_RATE, "-p", SPEECH_PITCH, "-w", wav, words], check=True)
        # Repeatable mode keeps the OGG stream's serial number fixed, so a rebuild writes the same bytes.
        subprocess.run([sox, "-R", "-q", wav, "-C", "4", path, "pad", "0.05", "0.15", "norm", "-1"], check=True)


def speak_language(content, lang, tools, generated):
    jobs = content.speech_jobs(lang, generated)
    make_folders(path for _, path in jobs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        for done in [pool.submit(speak, tools, lang, words, path) for words, path in jobs]:
            done.result()


def main(arguments):
    content = Content()
    command = arguments[0] if arguments else ""
    if command == "shipped-catalogue" and len(arguments) == 2:
        write_text(arguments[1], content.catalogue_text(served=False))
    elif command == "served-catalogue" and len(arguments) == 3:
        with open(arguments[2], encoding="utf-8") as shipped:
            if shipped.read() != content.catalogue_text(served=False):
                sys.exit(f"{arguments[2]} does not match the tables in {HERE}; "
                         f"rewrite it with: {sys.argv[0]} shipped-catalogue {arguments[2]}")
        write_text(arguments[1], content.catalogue_text(served=True))
    elif command == "pictures" and len(arguments) == 3:
        render_pictures(content, arguments[1], arguments[2])
    elif command == "speech" and len(arguments) == 5 and arguments[1] in LANGUAGES:
        speak_language(content, arguments[1], (arguments[2], arguments[3]), arguments[4])
    elif command == "outputs" and len(arguments) == 3 and arguments[1] in ["pictures"] + LANGUAGES:
        kind, generated = arguments[1], arguments[2]
        jobs = content.picture_jobs(generated) if kind == "pictures" else content.speech_jobs(kind, generated)
        print("\n".join(path for _, path in jobs))
    elif command == "languages" and len(arguments) == 1:
        print("\n".join(LANGUAGES))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
