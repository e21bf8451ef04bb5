#!/usr/bin/env python3
"""Writes content/lot/levels.json: the lot levels' geometry, prices and supply settings.

Layout, bottom to top: a row of start stands facing up, lane 1, then bay rows in back-to-back
pairs with a lane above each pair, and a side lane on the right that runs up to the exit road.
Painted lines between bays are kerbs for the navmesh, so a car only ever enters its bay from the
lane. Prices follow each level's plan below; docs/lot-economy.md explains how they were tuned.
Run: python3 tools/lot/make_lot_levels.py > content/lot/levels.json
"""
import json
import math

BAY_W, BAY_D, LANE, SIDE = 2.9, 5.6, 5.2, 5.2
STAND_W, STAND_D = 3.3, 5.2
KERB = 0.16

SECTION_NAMES = ["pumps", "power", "disabled", "taxi", "ambulance"]
# The supply brings numbered cars only while the bought numbered bays count 2 to 9 modulo 10, so a
# tenth numbered bay would stop every numbered car: no lot has more than nine.
MAX_NUMBERED = 9

# name, columns, rows, stands, start stands, start slots, numbered-from, special-from, cam-move-at,
# reward scale, price scale, slot specials {slot index (purchase order, 0-based): section}, numbered slots
LEVELS = [
    dict(name="Corner Lot", cols=4, rows=2, stands=3, s0=1, p0=2, numFrom=6, otherFrom=99, cam=5, rew=1.0, price=0.53,
         numbered={5: 1, 6: 2, 7: 1}, special={}, tint=(0.36, 0.39, 0.44)),
    dict(name="Main Street", cols=5, rows=2, stands=3, s0=1, p0=2, numFrom=4, otherFrom=9, cam=6, rew=1.3, price=0.89,
         numbered={3: 1, 4: 2, 6: 3, 7: 1}, special={8: "pumps", 9: "pumps"}, tint=(0.35, 0.38, 0.45)),
    dict(name="Market Square", cols=6, rows=2, stands=4, s0=2, p0=3, numFrom=4, otherFrom=8, cam=7, rew=1.7, price=1.88,
         numbered={3: 1, 4: 2, 5: 3, 8: 4, 9: 2}, special={7: "pumps", 10: "power", 11: "power"}, tint=(0.37, 0.37, 0.42)),
    dict(name="Station Yard", cols=6, rows=3, stands=4, s0=2, p0=3, numFrom=4, otherFrom=6, cam=9, rew=2.2, price=1.57,
         numbered={3: 1, 4: 2, 7: 3, 8: 4, 11: 5, 14: 6}, special={5: "pumps", 6: "power", 12: "disabled", 13: "disabled"},
         tint=(0.34, 0.37, 0.40)),
    dict(name="Harbour Front", cols=7, rows=3, stands=5, s0=2, p0=4, numFrom=5, otherFrom=6, cam=10, rew=2.8, price=1.9,
         numbered={4: 1, 5: 2, 8: 3, 9: 4, 12: 5, 15: 6, 18: 7}, special={6: "pumps", 7: "power", 13: "disabled", 16: "taxi", 17: "taxi"},
         tint=(0.33, 0.36, 0.42)),
    dict(name="Old Town", cols=7, rows=4, stands=5, s0=2, p0=4, numFrom=5, otherFrom=6, cam=12, rew=3.5, price=1.36,
         numbered={4: 1, 5: 2, 8: 3, 9: 4, 12: 5, 15: 6, 18: 7, 21: 8}, special={6: "pumps", 7: "power", 13: "disabled", 16: "taxi", 22: "ambulance", 23: "ambulance"},
         tint=(0.36, 0.35, 0.40)),
    dict(name="Airport Parking", cols=7, rows=4, stands=6, s0=3, p0=5, numFrom=6, otherFrom=7, cam=13, rew=4.4, price=2.19,
         numbered={5: 1, 6: 2, 9: 3, 10: 4, 13: 5, 14: 6, 17: 7, 20: 8, 24: 9}, special={7: "pumps", 8: "power", 11: "disabled", 16: "taxi", 22: "ambulance", 27: "pumps"},
         tint=(0.33, 0.35, 0.39)),
    dict(name="City Centre", cols=8, rows=4, stands=6, s0=3, p0=5, numFrom=6, otherFrom=7, cam=14, rew=5.4, price=2.51,
         numbered={5: 1, 6: 2, 9: 3, 10: 4, 13: 5, 14: 6, 17: 7, 20: 8, 24: 9}, special={7: "pumps", 8: "power", 11: "disabled", 16: "taxi", 22: "ambulance", 27: "power", 28: "taxi"},
         tint=(0.35, 0.36, 0.38), skip=2),
]


def r(v):
    return round(v, 3)


def rect(x0, z0, x1, z1):
    return [r(x0), r(z0), r(x1), r(z1)]


def frame_camera(xmin, xmax, zmin, zmax, pitch, fov, aspect=540 / 960, top=0.72, bottom=-0.74, side=0.95):
    """Camera position that fits the ground box on screen (normalised y from bottom to top)."""
    cx = (xmin + xmax) / 2
    p = math.radians(pitch)
    fwd = (0.0, -math.sin(p), math.cos(p))
    up = (0.0, math.cos(p), math.sin(p))
    t = math.tan(math.radians(fov) / 2)

    def fits(d, zc):
        pos = (cx - fwd[0] * d, -fwd[1] * d, zc - fwd[2] * d)
        ys = []
        for x in (xmin, xmax):
            for z in (zmin, zmax):
                v = (x - pos[0], -pos[1], z - pos[2])
                depth = v[0] * fwd[0] + v[1] * fwd[1] + v[2] * fwd[2]
                sx = v[0] / (depth * t * aspect)
                sy = (v[0] * up[0] + v[1] * up[1] + v[2] * up[2]) / (depth * t)
                if abs(sx) > side:
                    return None
                ys.append(sy)
        return min(ys), max(ys)

    best = None
    for i in range(400):
        d = 20 + i * 0.5
        # Slide the aim point so the box sits between the HUD bars.
        for k in range(-60, 61):
            zc = (zmin + zmax) / 2 + k * 0.25
            f = fits(d, zc)
            if f and f[0] >= bottom and f[1] <= top:
                best = (d, zc)
                break
        if best:
            break
    d, zc = best
    pos = (cx - fwd[0] * d, -fwd[1] * d, zc - fwd[2] * d)
    return {"position": {"x": r(pos[0]), "y": r(pos[1]), "z": r(pos[2])},
            "euler": {"x": pitch, "y": 0, "z": 0}, "fieldOfView": fov}


def build(lv, index):
    cols, rows = lv["cols"], lv["rows"]
    width = cols * BAY_W
    x0 = -(width + SIDE) / 2
    xr = x0 + width  # side lane's left edge
    z0 = -18.0
    walk, obs = [], []
    # Stand row.
    stands = []
    n = lv["stands"]
    sx0 = x0 + (width - n * STAND_W) / 2
    walk.append(rect(x0, z0, xr, z0 + STAND_D))
    for i in range(n + 1):
        x = sx0 + i * STAND_W
        obs.append({"rect": rect(x - KERB / 2, z0, x + KERB / 2, z0 + STAND_D - 0.4), "kind": "kerb", "height": 0.1})
    # Everything left and right of the stands is kerbed off, so the stand row is a row of bays.
    if sx0 - x0 > 0.2:
        obs.append({"rect": rect(x0, z0, sx0 - KERB / 2, z0 + STAND_D - 0.4), "kind": "booth", "height": 1.0})
    if xr - (sx0 + n * STAND_W) > 0.2:
        obs.append({"rect": rect(sx0 + n * STAND_W + KERB / 2, z0, xr, z0 + STAND_D - 0.4), "kind": "booth", "height": 1.0})
    base = 0.0
    scale = lv["price"]
    for i in range(n):
        x = sx0 + (i + 0.5) * STAND_W
        price = 0 if i < lv["s0"] else int(round(scale * (50 + 60 * (i - lv["s0"])) / 5) * 5)
        stands.append({"stand": {"x": r(x), "z": r(z0 + STAND_D / 2 + 0.3), "yaw": 0},
                       "entry": {"x": r(x), "z": r(z0 - 10), "yaw": 0}, "price": price})
    lane_z = z0 + STAND_D
    walk.append(rect(x0, lane_z, xr + SIDE, lane_z + LANE))
    z = lane_z + LANE
    bay_rows = []  # (z bottom, opens down?)
    lanes = [(lane_z, lane_z + LANE)]
    for rr in range(rows):
        if rr % 2 == 0:
            bay_rows.append((z, True))
            z += BAY_D
        else:
            bay_rows.append((z, False))
            z += BAY_D
            lanes.append((z, z + LANE))
            walk.append(rect(x0, z, xr + SIDE, z + LANE))
            z += LANE
    if rows % 2 == 1:
        # A lone top row opening down needs no lane above; close the lot with a kerb.
        pass
    top = z
    # Side lane and exit road.
    walk.append(rect(xr, lane_z, xr + SIDE, top + 9))
    slots = []
    order = 0
    skip = lv.get("skip", 0)
    specials = lv["special"]
    numbered = lv["numbered"]
    assert len(numbered) <= MAX_NUMBERED, lv["name"] + ": more numbered bays than the supply serves"
    count_rows = len(bay_rows)
    for ri, (zb, opens_down) in enumerate(bay_rows):
        walk.append(rect(x0, zb, xr, zb + BAY_D))
        for c in range(cols + 1):
            x = x0 + c * BAY_W
            if opens_down:
                obs.append({"rect": rect(x - KERB / 2, zb + 0.5, x + KERB / 2, zb + BAY_D), "kind": "kerb", "height": 0.1})
            else:
                obs.append({"rect": rect(x - KERB / 2, zb, x + KERB / 2, zb + BAY_D - 0.5), "kind": "kerb", "height": 0.1})
        if not opens_down or ri == count_rows - 1:
            # The back line between two rows, or behind a lone top row.
            zl = zb + BAY_D if opens_down else zb
            obs.append({"rect": rect(x0, zl - KERB / 2, xr, zl + KERB / 2), "kind": "kerb", "height": 0.1})
        lane_mid = (zb - LANE / 2) if opens_down else (zb + BAY_D + LANE / 2)
        for c in range(cols):
            if ri == count_rows - 1 and c < skip:
                # Planters where the city centre has no room for bays.
                bx = x0 + c * BAY_W
                obs.append({"rect": rect(bx + 0.3, zb + 0.6, bx + BAY_W - 0.3, zb + BAY_D - 0.6), "kind": "planter", "height": 1.2})
                continue
            x = x0 + (c + 0.5) * BAY_W
            zc = zb + BAY_D / 2 + (0.25 if opens_down else -0.25)
            slots.append({"park": {"x": r(x), "z": r(zc), "yaw": 0 if opens_down else 180},
                          "backOut": {"x": r(x), "z": r(lane_mid)}, "order": order})
            order += 1
    # Purchase order: row by row from the bottom, left to right (the rows nearest the stands first).
    for i, s in enumerate(slots):
        s.pop("order")
        s["number"] = numbered.get(i, 0)
        s["section"] = specials.get(i, "none")
        s["side"] = "none"
        if i < lv["p0"]:
            s["price"] = 0
        else:
            k = i - lv["p0"]
            s["price"] = int(round(scale * (30 + 14 * k + 1.2 * k * k) / 5) * 5)
        if s["section"] != "none":
            x, zc = s["park"]["x"], s["park"]["z"]
            yaw = s["park"]["yaw"]
            back = zc + 2.5 if yaw == 0 else zc - 2.5
            if s["section"] in ("pumps", "power"):
                obs.append({"rect": rect(x + BAY_W / 2 - 0.35, back - 0.6, x + BAY_W / 2 + 0.35, back + 0.6),
                            "kind": "pump" if s["section"] == "pumps" else "charger", "height": 1.6})
    slots_total = len(slots)
    next_price = int(round(scale * 650 / 50) * 50)
    rew = lv["rew"]
    first_rows_top = bay_rows[min(1, count_rows - 1)][0] + BAY_D + (LANE if count_rows >= 2 else 0)
    # Steeper over the bigger lots, so a tall lot uses the portrait screen's height.
    pitch = 58 if count_rows <= 2 else 64
    cam = frame_camera(x0, xr + SIDE, z0 - 1, min(first_rows_top, top), pitch, 40)
    cam_all = frame_camera(x0, xr + SIDE, z0 - 1, top, pitch, 40)
    cam_all["seconds"] = 1.6
    level = {
        "name": lv["name"],
        "PoolingSpeed": 3,
        "walkable": walk,
        "obstacles": obs,
        "stands": stands,
        "slots": slots,
        "exit": {"x": r(xr + SIDE / 2), "z": r(top + 8)},
        "outOfPlay": {"x": 0, "y": -30, "z": -80},
        "nextLevelTag": {"x": r(xr + SIDE / 2), "z": r(lane_z + LANE / 2)},
        "nbrOfActiveStands": lv["s0"],
        "nbrOfActiveParkObjs": lv["p0"],
        "startPlacingNumCars": lv["numFrom"],
        "startPlacingOtherCars": min(lv["otherFrom"], slots_total + 1),
        "MoveCamToNextPos": lv["cam"],
        "nextLevelPrice": next_price,
        "camera": cam,
        "CamAni": cam_all,
        "supply": {"TimeToStartCounterForAllCars": 5, "SpeedToDecreaseFillerAtStand": round(0.07 + 0.004 * index, 3),
                   "SpeedToinreaseFillerAtPark": 0.3},
        "rewards": {"simple": int(round(10 * rew)), "numbered": int(round(18 * rew)), "special": int(round(26 * rew))},
        "tint": {"x": lv["tint"][0], "y": lv["tint"][1], "z": lv["tint"][2]},
    }
    return level


def main():
    out = {"levels": [build(lv, i) for i, lv in enumerate(LEVELS)]}
    print(json.dumps(out, indent=1))


if __name__ == "__main__":
    main()
