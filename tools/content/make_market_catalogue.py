#!/usr/bin/env python3
"""The market catalogue "menues": what each avatar can buy, tab by tab, and at what price in packets.

    make_market_catalogue.py OUT    writes the catalogue (committed as assets/resources/menues.json; run it again after
                          changing the table below)

A child earns one packet of a type for each completed column of the reward wheel, so one packet of each
type for a whole language. No item costs more than that: a price names each packet type at most once, one
packet each. Every tab has, among the items to buy, one item for a single packet of each type, so whichever
column a child completes first buys something in every tab; the rest cost two or all three types.
Item 1 of a tab is owned from the start and its price is never asked.
Both avatars share the prices: the girl's and the boy's item k of a tab stand at the same place.
"""

import json
import sys

GROUPS = ["kiz", "erkek"]

# Tab number -> the packet types each item costs one packet of, items 1 to 6 in showcase order.
PRICES = {
    1: ["1", "1", "123", "2", "3", "13"],
    2: ["2", "2", "12", "3", "1", "123"],
    3: ["3", "3", "1", "23", "123", "2"],
    4: ["1", "2", "13", "1", "123", "3"],
    5: ["2", "3", "2", "123", "1", "23"],
}


def item(group, tab, number, types):
    packets = [{"packetType": int(t), "packetCountForPrice": 1} for t in types]
    return {"imageName": f"{group}_{tab}_{number}", "Packets": packets}


def catalogue_text():
    # One item a line, so that a change of price reads as a change of one line.
    groups = []
    for group in GROUPS:
        tabs = []
        for tab, prices in PRICES.items():
            items = ",\n".join("      " + json.dumps(item(group, tab, k, types)) for k, types in enumerate(prices, 1))
            tabs.append(f'    {{"id": {tab}, "objects": [\n{items}\n    ]}}')
        groups.append(f'  {{"name": "{group}", "tabs": [\n' + ",\n".join(tabs) + "\n  ]}")
    return '{"groups": [\n' + ",\n".join(groups) + "\n]}\n"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    text = catalogue_text()
    json.loads(text)  # the hand-made layout above must still be JSON
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
