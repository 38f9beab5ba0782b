"""Events, triggers and actions written by the independent writer, played
headless by the player: what each does shows in the trace and the frames."""

import unittest

from cleanroom import events as E
from cleanroom import publication as P
from cleanroom.recordio import class_key
from cleanroom.run import run_player

RED, BLUE = 0x0000FF, 0xFF0000  # stored as 0x00BBGGRR


def two_pages(events, variables=None, version=0x05000050, publication_variables=()):
    one = P.Page(1, "One", {"background": RED, "rect": (0, 0, 320, 200), "events": events,
                            "variables": variables})
    two = P.Page(2, "Two", {"background": BLUE, "rect": (0, 0, 320, 200)})
    return P.Publication(props={"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42,
                                "variables": list(publication_variables)},
                         version=version,
                         chapters=[P.Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                             pages=[one, two])])


SCORE_VARIABLES = [(name, 0.0, 0, 0) for name in (
    "SCORE_VALUE", "SCORE_VALUE_TOTAL", "SCORE_VALUE_PERCENT", "SCORE_CORRECT", "SCORE_INCORRECT",
    "SCORE_TOTAL", "SCORE_PERCENT", "SCORE_SCALED")]


def trace(text):
    return {"kind": "script", "text": 'Debug.trace("%s")' % text}


def on_start(*actions):
    return {"name": "start", "triggers": [{"kind": "autostart"}], "actions": list(actions)}


def first_frame_time(run, x, y, colour):
    """The time of the first frame with `colour` at (x, y), for a colour that
    stays once it has come (a page change): a binary search over the frames."""
    lo, hi = 0, len(run.frames)
    while lo < hi:
        mid = (lo + hi) // 2
        if run.pixel(mid, x, y) == colour:
            hi = mid
        else:
            lo = mid + 1
    return run.frames[lo][0] if lo < len(run.frames) else None


GOTO_TWO = {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 0), "dest": (0, 4, 2)}


class Played(unittest.TestCase):
    def play(self, events, inputs=("1000 quit",), variables=None, version=0x05000050, publication_variables=()):
        run = run_player(E.write_publication_with_events(
            two_pages(events, variables, version, publication_variables), version), list(inputs))
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def first_blue(self, run):
        return first_frame_time(run, 10, 10, (0, 0, 255))

    def test_flow_actions(self):
        # A list runs in order; set-variable from a value and from an
        # expression; a counted loop; a delay holds the list before the goto.
        run = self.play([on_start(
            trace("hello"),
            {"kind": "setvar", "name": "a", "source": 1, "value": (3, 5.0)},
            {"kind": "setvar", "name": "b", "source": 3, "expr": "a+1"},
            {"kind": "setvar", "name": "c", "source": 2, "source_name": "a"},
            {"kind": "setvar", "name": "c", "source": 1, "value": (4, "x"), "append": 1},
            {"kind": "script", "text": 'Debug.trace("a=" + a + " b=" + b + " c=" + c)'},
            {"kind": "loop", "mode": 1, "count": 3, "actions": [trace("loop")]},
            {"kind": "loop", "mode": 1, "count": 0, "actions": [trace("never")]},
            {"kind": "varmath", "target": "a", "op": 1702, "operand_kind": 0, "constant": 3.0},
            {"kind": "script", "text": 'Debug.trace(" a*3=" + a)'},
            {"kind": "delay", "delay": 400},
            GOTO_TWO)], ["1500 quit"], variables=[("a", 0.0, 0, 0), ("b", 0.0, 0, 0), ("c", 0.0, 0, 0)])
        self.assertEqual(run.trace, "helloa=5 b=6 c=5xlooplooploop a*3=15")
        blue = self.first_blue(run)
        self.assertIsNotNone(blue, "the goto after the delay never showed page two")
        self.assertGreaterEqual(blue, 400)
        self.assertLess(blue, 500)

    def test_condition_and_loops(self):
        cond = {"kind": "condition", "source": 0, "flags": 2, "text_a": "a", "text_b": "5", "operand": 1,
                "cases": [{"pairs": [((2, False), (1, None))], "actions": [trace("F")]},
                          {"pairs": [((2, True), (1, None))], "actions": [trace("T")]}]}
        ranges = {"kind": "condition", "source": 1, "text_a": "a * 2",
                  "cases": [{"pairs": [((3, 20.0), (3, 11.0))], "actions": [trace("11-20")]},
                            {"pairs": [((3, 10.0), (3, 5.0))], "actions": [trace("5-10")]},
                            {"pairs": [], "actions": [trace("else")]}]}
        negated = dict(cond, flags=2 | 0x100)
        counting = {"kind": "loop", "mode": 2, "condition": "i < 3", "actions": [
            {"kind": "varmath", "target": "i", "op": 1700, "operand_kind": 0, "constant": 1.0},
            {"kind": "script", "text": "Debug.trace(i)"}]}
        run = self.play([on_start(trace("<"), cond, negated, ranges, counting, trace(">"))],
                        variables=[("a", 5.0, 0, 0), ("i", 0.0, 0, 0)])
        self.assertEqual(run.trace, "<TF5-10123>")

    def test_score_actions(self):
        # 7 of 10 points correct, then a wrong answer worth 5: 7 of 15.
        show = {"kind": "script", "text": 'Debug.trace(SCORE_VALUE + "/" + SCORE_VALUE_TOTAL + " " + '
                                          'SCORE_VALUE_PERCENT + "% " + SCORE_CORRECT + "," + SCORE_INCORRECT + ";")'}
        run = self.play([on_start(
            {"kind": "score", "command": 800, "correct": 1, "score": 7, "total": 10}, show,
            {"kind": "score", "command": 800, "correct": 0, "score": 0, "total": 5}, show,
            {"kind": "score", "command": 801}, show)], publication_variables=SCORE_VARIABLES)
        self.assertEqual(run.trace, "7/10 70% 1,0;7/15 47% 1,1;0/0 0% 0,0;")

    def test_key_modifiers(self):
        # A stored modifier word must equal the one held (0x100 Ctrl, 0x400
        # Shift); 0xFFFF takes any.
        events = [
            {"name": "ctrl B", "triggers": [{"kind": "keyboard", "key": 66, "modifiers": 0x100}],
             "actions": [trace("ctrlB;")]},
            {"name": "shift B", "triggers": [{"kind": "keyboard", "key": 66, "modifiers": 0x400}],
             "actions": [trace("shiftB;")]},
            {"name": "B", "triggers": [{"kind": "keyboard", "key": 66}], "actions": [trace("B;")]},
            {"name": "B up", "triggers": [{"kind": "keyboard", "key": 66, "event": 0x800402}],
             "actions": [trace("up;")]}]
        run = self.play(events, ["100 keydown 17", "150 key 66", "200 keyup 17", "300 key 66",
                                 "400 keydown 16", "450 key 66", "500 keyup 16", "600 quit"])
        self.assertEqual(run.trace, "ctrlB;B;up;B;up;shiftB;B;up;")

    def test_version_gates(self):
        # The same list written for files of several versions (the delay's
        # variable from 0x5000009, the object action's value above 0x4000000,
        # the condition's cases above 0x5000001) plays alike.
        for version in (0x05000005, 0x05000020, 0x05000050, 0x05000110):
            with self.subTest(version=hex(version)):
                run = self.play([on_start(
                    trace("a"), {"kind": "delay", "delay": 300}, trace("b"),
                    {"kind": "loop", "mode": 1, "count": 2, "actions": [trace("l")]},
                    {"kind": "condition", "source": 1, "text_a": "1+1", "cases": [
                        {"pairs": [((3, 2.0), (1, None))], "actions": [trace("two")]},
                        {"pairs": [], "actions": [trace("else")]}]},
                    GOTO_TWO)], version=version)
                self.assertEqual(run.trace, "ablltwo")
                self.assertEqual(self.first_blue(run) // 10, 30)

    def test_records_cut_short(self):
        # As the reading takes them: a trigger cut short drops its event and
        # the list goes on; an action cut short ends the list there.
        from cleanroom.recordio import Rec, class_key

        def broken(name, cut):
            rec = Rec(class_key(3, 0)).str(name)
            if cut == "trigger":
                rec.add(E.encode_action(trace(name + ";")))
                rec.add(Rec(class_key(3, 51)).u16(1))
            else:
                rec.add(Rec(class_key(3, 49)).u16(1))
                rec.add(E.encode_trigger({"kind": "autostart"}))
            return rec

        original = E.encode_event
        for cut, want in (("trigger", "one;three;"), ("action", "one;")):
            with self.subTest(cut=cut):
                E.encode_event = lambda e, v=E.DEFAULT_VERSION: (broken(e["name"], cut) if e["name"] == "broken"
                                                                 else original(e, v))
                try:
                    run = self.play([on_start(trace("one;")), {"name": "broken"}, on_start(trace("three;"))])
                finally:
                    E.encode_event = original
                self.assertEqual(run.trace, want)

    def test_clipboard_actions(self):
        # Copy a variable's text to the clipboard, paste it into another.
        run = self.play([on_start({"kind": "clipboard", "op": 2201, "variable": "a"},
                                  {"kind": "clipboard", "op": 2203, "variable": "b"},
                                  {"kind": "script", "text": 'Debug.trace("b=" + b)'})],
                        variables=[("a", "copied text", 0, 0), ("b", "", 0, 0)])
        self.assertEqual(run.trace, "b=copied text")

    def test_groups_wait_for_their_actions(self):
        # The parallel group waits for its longest delay, the sequential one
        # for the sum; the page turns only after both.
        run = self.play([on_start(
            {"kind": "parallel", "actions": [{"kind": "delay", "delay": 300}, {"kind": "delay", "delay": 200}]},
            {"kind": "sequence", "actions": [{"kind": "delay", "delay": 100}, {"kind": "delay", "delay": 150}]},
            GOTO_TWO)], ["1500 quit"])
        blue = self.first_blue(run)
        self.assertIsNotNone(blue)
        self.assertGreaterEqual(blue, 550)
        self.assertLess(blue, 650)

    def test_triggers(self):
        events = [
            {"name": "click", "triggers": [{"kind": "mouse", "event": 2}], "actions": [trace("click")]},
            {"name": "down", "triggers": [{"kind": "mouse", "event": 1}], "actions": [trace("down")]},
            {"name": "ctrl down", "triggers": [{"kind": "mouse", "event": 0x11}], "actions": [trace("never")]},
            {"name": "key", "triggers": [{"kind": "keyboard", "key": 65}], "actions": [trace("A")]},
            # key 10000 stands for every key, down and up alike
            {"name": "any", "triggers": [{"kind": "keyboard", "key": 10000, "event": 0x800402}],
             "actions": [trace("k")]},
            {"name": "ctrl B", "triggers": [{"kind": "keyboard", "key": 66, "modifiers": 0x100}],
             "actions": [trace("never")]},
            {"name": "tick", "triggers": [{"kind": "ticker", "interval": 250}], "actions": [trace("t")]},
            {"name": "var", "triggers": [{"kind": "variable", "name": "a"}], "actions": [trace("v")]},
            {"name": "no trigger", "actions": [trace("never")]},
            # one event, two matching triggers: it runs once
            {"name": "twice", "triggers": [{"kind": "keyboard", "key": 67}, {"kind": "keyboard", "key": 67}],
             "actions": [trace("C")]},
            on_start({"kind": "delay", "delay": 600}, {"kind": "setvar", "name": "a", "source": 1,
                                                       "value": (3, 7.0)}),
        ]
        run = self.play(events, ["100 click left 50 50", "300 key 65", "400 key 66", "700 key 67",
                                 "1100 quit"], variables=[("a", 0.0, 0, 0)])
        # 100 down, click; 250 t; 300 A and two any-key; 400 two any-key;
        # 500 t; 600 v; 700 any-key, C (list order), any-key; 750 t; 1000 t
        self.assertEqual(run.trace, "downclicktAkkkktvkCktt")


if __name__ == "__main__":
    unittest.main()


class PlayedOnObjects(unittest.TestCase):
    """Object actions and animations aimed at a placed object."""

    def play(self, objects, events, inputs=("1000 quit",)):
        from cleanroom import appearance as A
        pub = two_pages(events)
        pub.chapters[0].pages[0].objects = list(objects)
        run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object), list(inputs))
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def box(self, unique, rect, colour=0x00FF00):
        from cleanroom import objects as O
        return O.PlacedObject((1, 3, unique), "box%d" % unique, {"rect": rect, "looks": [
            {"id": 1, "parent": 0, "elements": [{"element": "background", "type": 1, "colours": [colour]}]}]})

    def test_move_animation_and_the_list_waits_for_it(self):
        run = self.play([self.box(5, (10, 10, 60, 60))], [on_start(
            {"kind": "anim-move", "target": (1, 3, 5), "action": 31, "dx": 100, "dy": 50,
             "duration": 400, "timing": 1},
            GOTO_TWO)], ["1500 quit"])
        images = {}

        def at(i, x, y):
            if i not in images:
                images[i] = run.image(i)[2]
            return images[i][y][x]

        self.assertEqual(at(0, 30, 30), (0, 255, 0))
        blue = first_frame_time(run, 5, 5, (0, 0, 255))
        self.assertIsNotNone(blue)
        moved = max(i for i, f in enumerate(run.frames) if f[0] < blue)
        self.assertEqual(at(moved, 130, 80), (0, 255, 0))     # 100 right, 50 down
        self.assertEqual(at(moved, 30, 30), (255, 0, 0))
        middle = [i for i, f in enumerate(run.frames) if 150 <= f[0] <= 250]
        self.assertTrue(middle)
        # halfway the box is at neither end
        self.assertNotEqual(at(middle[0], 12, 12), (0, 255, 0))
        self.assertNotEqual(at(middle[0], 158, 108), (0, 255, 0))
        # the goto waited for the move
        self.assertGreaterEqual(blue, 400)

    def test_show_and_hide_object_actions(self):
        # 13 hides, 12 shows; multi-object actions reach every listed object.
        run = self.play([self.box(5, (10, 10, 60, 60)), self.box(6, (100, 10, 150, 60)),
                         self.box(7, (200, 10, 250, 60))], [on_start(
            {"kind": "object", "target": (1, 3, 5), "action": 13},
            {"kind": "multi", "action": 13, "codes": [(1, 3, 6), (1, 3, 7)]},
            {"kind": "delay", "delay": 300},
            {"kind": "object", "target": (1, 3, 6), "action": 12})], ["800 quit"])
        early = max(i for i, f in enumerate(run.frames) if f[0] < 300)
        last = len(run.frames) - 1
        for x in (30, 125, 225):
            self.assertEqual(run.pixel(early, x, 30), (255, 0, 0), x)
        self.assertEqual(run.pixel(last, 125, 30), (0, 255, 0))
        self.assertEqual(run.pixel(last, 30, 30), (255, 0, 0))

    def multi_show(self, blocking):
        from cleanroom import appearance as A
        boxes = [self.box(5, (10, 10, 110, 60)), self.box(6, (150, 10, 250, 60))]
        for b in boxes:
            b.props["visible"] = 0
        reveal = A.encode_reveal({"start_rect": (0, 0, 0, 1000), "rect": (0, 0, 1000, 1000), "start": 0, "end": 1000})
        run = self.play(boxes, [on_start(
            {"kind": "transitionmulti", "action": 12, "codes": [(1, 3, 5), (1, 3, 6)],
             "transitions": {0: {"duration": 300, "blocking": blocking, "curve": 1, "blocks": [reveal]}}},
            GOTO_TWO)], ["1500 quit"])
        at = {f[0]: i for i, f in enumerate(run.frames)}
        row = lambda t: [run.pixel(at[t], x, 35) == (0, 255, 0) for x in (20, 100, 160, 240)]
        return at, row, first_frame_time(run, 5, 5, (0, 0, 255))

    def test_multi_object_show_with_a_blocking_transition(self):
        # Blocking reveals play one after the other; the goto waits for both.
        at, row, blue = self.multi_show(1)
        near = lambda t: min(at, key=lambda k: abs(k - t))
        self.assertEqual(row(near(150)), [True, False, False, False])
        self.assertEqual(row(near(450)), [True, True, True, False])
        self.assertIsNotNone(blue)
        self.assertGreaterEqual(blue, 600)

    # Stepped (non-blocking) reveals play together: halfway both boxes are
    # half shown, and the goto waits for the two to end.
    def test_multi_object_show_with_a_stepped_transition(self):
        at, row, blue = self.multi_show(0)
        self.assertEqual(row(min(at, key=lambda k: abs(k - 150))), [True, False, True, False])
        self.assertIsNotNone(blue)
        self.assertGreaterEqual(blue, 300)

    def test_endless_loop_while_its_object_is_shown(self):
        # A loop of mode 0 with the visible-only flag on a box starts passes
        # while the box is shown: passes start at 0, 100, 200 and 300 ms, the
        # box is hidden at 350, and the pass after that is not started.
        box = self.box(5, (10, 10, 60, 60))
        box.props["events"] = [on_start(
            {"kind": "loop", "mode": 0, "visible": 1, "actions": [{"kind": "delay", "delay": 100}, trace("p")]},
            trace("end"))]
        run = self.play([box], [on_start({"kind": "delay", "delay": 350},
                                         {"kind": "object", "target": (1, 3, 5), "action": 13})],
                        ["1000 quit"])
        self.assertEqual(run.trace, "ppppend")

    def drag(self, keep_inside, target_events=()):
        a = self.box(5, (10, 10, 40, 40))
        a.props.update(drag=1, return_time=0, keep_inside=keep_inside)
        b = self.box(6, (150, 10, 250, 110), colour=0xFF0000)
        b.props.update(drop_target=1, arrangement=1, events=list(target_events))
        moves = ["%d move %d %d" % (110 + i * 10, 20 + i * 18, 20 + i * 4) for i in range(11)]
        return self.play([a, b], [], ["100 down left 20 20"] + moves + ["300 up left 200 60", "800 quit"])

    def test_drop_triggers(self):
        # A box dragged onto a drop target: the target's drop triggers that
        # take any object, or list the dropped one, fire; one for another
        # object does not.
        drop = lambda name, **t: {"name": name, "triggers": [dict({"kind": "drop", "event": 0x800201}, **t)],
                                  "actions": [trace(name + ";")]}
        run = self.drag(0, [drop("any", dropped=(1, 3, 5), any=1),
                            drop("other", dropped=(1, 3, 9), any=0, codes=[(1, 3, 9)]),
                            drop("listed", dropped=(1, 3, 5), any=0, codes=[(1, 3, 5)])])
        self.assertEqual(run.trace, "any;listed;")

    def test_a_drag_starts_only_on_the_object(self):
        # The first move after the press starts the drag when it is still on
        # the object, however short; a first move that leaves it starts none.
        for first, drags in (((21, 21), True), ((60, 40), False)):
            with self.subTest(first=first):
                box = self.box(5, (10, 10, 40, 40))
                box.props.update(drag=1, return_time=0)
                run = self.play([box], [], ["100 down left 20 20", "150 move %d %d" % first,
                                            "160 move 80 50", "300 up left 80 50", "800 quit"])
                during = max(i for i, f in enumerate(run.frames) if f[0] < 300)
                self.assertEqual(run.pixel(during, 25, 25) != (0, 255, 0), drags)
                self.assertEqual(run.pixel(during, 85, 55) == (0, 255, 0), drags)

    def test_object_list_show(self):
        # Each run shows the next hidden member in list order; with nothing
        # left, the go-to page.
        from cleanroom import appearance as A
        from cleanroom import kinds  # registers the object list
        from cleanroom import objects as O
        boxes = [self.box(5, (10, 10, 60, 60)), self.box(6, (100, 10, 150, 60))]
        for b in boxes:
            b.props["visible"] = 0
        members = O.PlacedObject((0, 14, 9), "list", {"listed": [(1, 3, 5), (1, 3, 6)]})
        show = {"kind": "objectlistshow", "op": 2100, "list": (0, 14, 9), "goto": 1, "page": (0, 4, 2), "random": 0}
        pub = two_pages([on_start({"kind": "delay", "delay": 100}, show, {"kind": "delay", "delay": 100}, show,
                                  {"kind": "delay", "delay": 100}, show)])
        pub.chapters[0].pages[0].objects = boxes + [members]
        write = lambda parent, obj, v: (O.write_any if obj.code[:2] == (0, 14) else A.write_image_object)(parent, obj, v)
        run = run_player(E.write_publication_with_events(pub, write_object=write), ["800 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        state = [(f[0], run.pixel(i, 30, 30), run.pixel(i, 125, 30)) for i, f in enumerate(run.frames)]
        green, red = (0, 255, 0), (255, 0, 0)
        self.assertEqual([s for s in state if s[0] in (100, 200)], [(100, green, red), (200, green, green)])
        self.assertEqual(first_frame_time(run, 5, 5, (0, 0, 255)), 300)

    def test_frame_stream_actions(self):
        # A slideshow of three one-colour internal pictures stepped by its
        # actions: play from the first (360), slide 3 (209), previous (206),
        # first (208), last (207), each 100 ms after the one before.
        from cleanroom import images as I
        from cleanroom import kinds  # registers the slideshow
        from cleanroom import objects as O
        picture = lambda rgb: I.write_plxi([((0, 0, 40, 30), [[rgb] * 40 for _ in range(30)])])
        yellow, cyan, magenta = (255, 255, 0), (0, 255, 255), (255, 0, 255)
        show = O.PlacedObject((1, 8, 4), "show", {
            "rect": (20, 20, 180, 140), "show_flags": 0,
            # the request of a new object: its source rectangle unset
            "request": {"rect": (0, 0, -1, -1), "placement": 1, "variant": 1},
            "slides": [(1000, I.resource_id(21)), (1000, I.resource_id(22)), (1000, I.resource_id(23))]})
        step = lambda code, slide=0: {"kind": "framestream", "target": (1, 8, 4), "action": code, "slide": slide,
                                      "events": 1}
        wait = {"kind": "delay", "delay": 100}
        pub = two_pages([on_start(step(360), wait, step(209, 3), wait, step(206), wait, step(208), wait, step(207))])
        pub.chapters[0].pages[0].objects = [show]
        raw = I.add_resources(E.write_publication_with_events(pub, write_object=O.write_any),
                              {21: picture(yellow), 22: picture(cyan), 23: picture(magenta)})
        run = run_player(raw, ["800 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        seen = []
        for i, f in enumerate(run.frames):
            colour = run.pixel(i, 100, 80)
            if not seen or seen[-1][1] != colour:
                seen.append((f[0], colour))
        self.assertEqual(seen, [(0, yellow), (100, magenta), (200, cyan), (300, yellow), (400, magenta)])

    def test_object_events(self):
        # Events of a placed object: a click on it, and an autostart when it
        # is shown. The box lets no input through to the page beneath.
        box = self.box(5, (10, 10, 60, 60))
        box.props["pass_through"] = 0
        box.props["events"] = [{"name": "click", "triggers": [{"kind": "mouse", "event": 2}],
                                "actions": [trace("box")]},
                               {"name": "shown", "triggers": [{"kind": "autostart"}],
                                "actions": [trace("shown")]}]
        run = self.play([box], [{"name": "page click", "triggers": [{"kind": "mouse", "event": 2}],
                                 "actions": [trace("page")]}],
                        ["200 click left 30 30", "300 click left 200 150", "600 quit"])
        self.assertEqual(run.trace, "shownboxpage")


class PlayedButtonState(unittest.TestCase):
    """A button-state condition on toggle buttons from this reading's button
    writer: on for a button initially down, and following the clicks."""

    def test_toggle_buttons(self):
        from cleanroom import kinds  # registers the button kind
        from cleanroom import objects as O

        def state(code, label):
            return {"kind": "condition", "source": 3, "object": code, "cases": [
                {"pairs": [((2, True), (1, None))], "actions": [trace(label + "on;")]},
                {"pairs": [((2, False), (1, None))], "actions": [trace(label + "off;")]}]}

        both = [state((1, 2, 3), "D"), state((1, 2, 4), "U"),
                {"kind": "script", "text": 'Debug.trace(Down.GetState() + "," + Up.GetState() + ";")'}]
        pub = two_pages([on_start({"kind": "delay", "delay": 100}, *both, {"kind": "delay", "delay": 600}, *both)])
        pub.chapters[0].pages[0].objects = [
            O.PlacedObject((1, 2, 3), "Down", {"rect": (0, 0, 50, 20), "button_kind": 1, "initially_down": 1}),
            O.PlacedObject((1, 2, 4), "Up", {"rect": (0, 30, 50, 50), "button_kind": 1})]
        # each button clicked once between the two readings
        run = run_player(E.write_publication_with_events(pub, write_object=O.write_any),
                         ["300 click left 25 40", "400 click left 25 10", "1200 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "Don;Uoff;true,false;Doff;Uon;false,true;")


class PlayedDataAndSystemActions(unittest.TestCase):
    """Clock, variable math, text info, file, registry, report, snapshot and
    custom actions, each showing its effect in the trace or in a file."""

    def test_actions(self):
        import os
        import tempfile
        from cleanroom import appearance as A
        from cleanroom import objects as O
        from cleanroom.pngread import read_png

        def show(expr):
            return {"kind": "script", "text": 'Debug.trace(%s + ";")' % expr}

        file_fields = {"write_mode": 1, "newline": 0, "comma": 0, "quote": 0, "file": "out.txt"}
        events = [on_start(
            {"kind": "clock", "op": 2000, "name": "c", "variable": "clk", "format": "[ss]"},
            {"kind": "delay", "delay": 2100}, show("clk"),
            {"kind": "varmath", "target": "x", "op": 1705, "operand_kind": 0}, show("x"),
            {"kind": "varmath", "target": "x", "op": 1706, "operand_kind": 1, "operand": "s", "zero": 1,
             "width": 6, "precision": 1}, show("s"),
            {"kind": "textinfo", "op": 1900, "result": "w", "source_kind": 1, "variable": "t"}, show("w"),
            dict({"kind": "file", "op": 1500, "variable": "t"}, **file_fields),
            dict({"kind": "file", "op": 1501, "variable": "r"}, **file_fields), show("r"),
            {"kind": "registry", "op": 1502, "variable": "t", "value_name": "k", "from_variable": 1, "all_users": 0},
            {"kind": "registry", "op": 1503, "variable": "g", "value_name": "k", "from_variable": 0, "all_users": 0},
            show("g"),
            {"kind": "report", "command": 2600, "text": "rep.txt", "append": 0, "number": 1},
            {"kind": "report", "command": 2601, "text": "line <x>", "number": 1, "substitute": 1},
            {"kind": "report", "command": 2602, "number": 1},
            {"kind": "snapshot", "command": 120, "file": "shot.png"},
            # a stored input action reaches its target as a plain object
            # action (its point does not travel), so no press is seen
            {"kind": "input", "target": (1, 3, 5), "action": 2, "x": 30, "y": 30},
            {"kind": "customaction", "target": (1, 3, 5), "action": 1600, "name": "ping"})]
        pub = two_pages(events, variables=[("clk", "", 0, 0), ("x", 2.5, 0, 0), ("s", "", 0, 0),
                                           ("t", "one two  three", 0, 0), ("w", 0.0, 0, 0), ("r", "", 0, 0),
                                           ("g", "", 0, 0)])
        box = O.PlacedObject((1, 3, 5), "box", {"rect": (10, 10, 60, 60), "looks": [{"id": 1, "parent": 0, "elements": [
            {"element": "background", "type": 1, "colours": [0x00FF00]}]}]})
        box.props["events"] = [{"name": "m", "triggers": [{"kind": "custom", "name": "ping"}], "actions": [show('"pong"')]},
                               {"name": "d", "triggers": [{"kind": "mouse", "event": 1}], "actions": [show('"down"')]}]
        pub.chapters[0].pages[0].objects = [box]
        work = tempfile.mkdtemp(prefix="cleanroom-actions-")
        run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object), ["3000 quit"],
                         workdir=work)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "02;3;0003.0;3;one two  three;one two  three;pong;")
        with open(os.path.join(work, "out.txt"), "rb") as f:
            self.assertEqual(f.read(), b"one two  three")
        # report files take the extension .log
        with open(os.path.join(work, "rep.log"), "rb") as f:
            self.assertEqual(f.read().rstrip(b"\r\n"), b"line 3")
        w, h, rows = read_png(os.path.join(work, "shot.png"))
        self.assertEqual((w, h, rows[5][5], rows[30][30]), (320, 200, (255, 0, 0), (0, 255, 0)))


class PlayedTests(unittest.TestCase):
    """Test actions on a question frame, test triggers and conditions on the
    question's state."""

    def test_choose_confirm_reset(self):
        from cleanroom import objects as O
        from cleanroom import kinds  # registers the frame kinds
        question = (1, 15, 7)
        options = {"owner": 1, "type": 0, "topic": 0, "answers": [
            {"value": 1.0, "correct": 0, "text": "a"}, {"value": 2.0, "correct": 1, "text": "b"}]}

        def state(mode, number, label):
            return {"kind": "condition", "source": 2, "object": question, "mode": mode, "number": number,
                    "cases": [{"pairs": [((2, True), (1, None))], "actions": [trace(label)]}]}

        events = [on_start(state(0, 0, "unanswered;"),
                           # answer index 1 (the second, counted from 0 here)
                           {"kind": "test", "command": 3002, "value": 1, "question": question},
                           state(1, 2, "second;"), state(1, 1, "first;"), state(2, 0, "correct;"),
                           state(3, 0, "wrong;"),
                           {"kind": "test", "command": 3003, "question": question},
                           state(0, 0, "reset;")),
                  {"name": "chosen", "triggers": [{"kind": "test", "event": 0x880001, "code": question, "value": 1}],
                   "actions": [trace("chosen;")]},
                  {"name": "other", "triggers": [{"kind": "test", "event": 0x880001, "code": question, "value": 0}],
                   "actions": [trace("never;")]}]
        version = 0x05000110
        pub = two_pages(events, version=version)
        pub.props["tests"] = {"course": "C", "topics": [("T", 50.0, False, True)]}
        page = pub.chapters[0].pages[0]
        page.objects = [O.PlacedObject(question, "q", {"rect": (10, 10, 200, 100), "question": options})]
        page.questions = [(question, options)]
        run = run_player(E.write_publication_with_events(pub, version, write_object=O.write_any), ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "unanswered;chosen;second;correct;reset;")


class PlayedWebPost(unittest.TestCase):
    """The web post action against an HTTP server on the loopback."""

    def test_post_and_answer(self):
        import http.server
        import threading
        bodies = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                n = int(self.headers.get("Content-Length", 0))
                bodies.append((self.path, self.headers.get("Content-Type", ""), self.rfile.read(n)))
                answer = b"ok=1&msg=hello%20there"
                self.send_response(200)
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            post = {"kind": "webpost", "address": "http://127.0.0.1:%d/form" % server.server_address[1],
                    "send_mode": 2, "send": [{"field": "a", "variable": "x"}, {"field": "b", "variable": "t"}],
                    "recv_mode": 2, "recv": [{"field": "ok", "variable": "r"}, {"field": "msg", "variable": "m"}]}
            run = run_player(E.write_publication_with_events(two_pages([on_start(
                post, {"kind": "script", "text": 'Debug.trace(r + "|" + m)'})],
                variables=[("x", 1.0, 0, 0), ("t", "two words", 0, 0), ("r", "", 0, 0), ("m", "", 0, 0)])),
                ["2000 quit"])
        finally:
            server.shutdown()
            server.server_close()
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(len(bodies), 1)
        path, kind, body = bodies[0]
        self.assertEqual(path, "/form")
        self.assertEqual(body, b"a=1&b=two+words")
        # the list waited for the answer before the script ran
        self.assertEqual(run.trace, "1|hello there")


class PlayedPlayerRequests(unittest.TestCase):
    """Actions aimed at the player's own receivers: the bookmarks (0/0/14)
    and the printer (0/0/12)."""

    def test_bookmarks(self):
        on_key = lambda key, *actions: {"name": "key %d" % key, "triggers": [{"kind": "keyboard", "key": key}],
                                        "actions": list(actions)}
        mark = lambda code: {"kind": "bookmark", "target": (0, 0, 14), "action": code, "code": (0, 0, 0)}
        pub = two_pages([on_key(65, mark(950), trace("added;")), on_key(66, GOTO_TWO)])
        pub.chapters[0].pages[1].props["events"] = [on_key(67, mark(954), trace("back;"))]
        run = run_player(E.write_publication_with_events(pub), ["100 key 65", "200 key 66", "300 key 67", "600 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "added;back;")
        self.assertEqual([(f[0], run.pixel(i, 5, 5)) for i, f in enumerate(run.frames) if f[0] >= 200],
                         [(200, (0, 0, 255)), (300, (255, 0, 0))])

    def test_printer(self):
        # The page shown, printed: its green box (a quarter of the page, at
        # its top left) is on the paper, scaled, with its proportions.
        import os
        import tempfile
        from cleanroom import appearance as A
        from cleanroom import objects as O
        from cleanroom.pngread import read_png
        folder = tempfile.mkdtemp(prefix="cleanroom-printer-")
        old = os.environ.get("RK_PRINTER")
        os.environ["RK_PRINTER"] = folder
        pub = two_pages([on_start({"kind": "printer", "target": (0, 0, 12), "action": 900})])
        pub.chapters[0].pages[0].objects = [O.PlacedObject((1, 3, 5), "box", {"rect": (0, 0, 160, 100), "looks": [
            {"id": 1, "parent": 0, "elements": [{"element": "background", "type": 1, "colours": [0x00FF00]}]}]})]
        try:
            run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object), ["1000 quit"])
        finally:
            if old is None:
                os.environ.pop("RK_PRINTER")
            else:
                os.environ["RK_PRINTER"] = old
        self.assertEqual(run.status, 0, run.stderr)
        with open(os.path.join(folder, "documents.txt")) as f:
            self.assertEqual(f.read().split()[:2], ["000001", "1"])
        w, h, rows = read_png(os.path.join(folder, "000001.png"))
        green = [(x, y) for y in range(0, h, 4) for x in range(0, w, 4) if rows[y][x] == (0, 255, 0)]
        self.assertTrue(green, "the box is not on the printed page")
        width = max(x for x, _ in green) - min(x for x, _ in green)
        height = max(y for _, y in green) - min(y for _, y in green)
        self.assertGreater(width, 160)
        self.assertAlmostEqual(width / height, 1.6, delta=0.1)


class PlayedWithDatabase(unittest.TestCase):
    """The database action against an SQLite data source through unixODBC."""

    DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"

    def setUp(self):
        import os
        import sqlite3
        import tempfile
        if not os.path.exists(self.DRIVER):
            self.skipTest("the SQLite ODBC driver (libsqliteodbc) is not installed")
        self.dir = tempfile.mkdtemp(prefix="cleanroom-odbc-")
        db = os.path.join(self.dir, "scores.db")
        con = sqlite3.connect(db)
        con.execute("CREATE TABLE t (name TEXT, points INTEGER)")
        con.executemany("INSERT INTO t VALUES (?, ?)", [("ann", 3), ("bob", 5), ("cy", 8)])
        con.commit()
        con.close()
        with open(os.path.join(self.dir, "odbcinst.ini"), "w") as f:
            f.write("[SQLite3]\nDriver=%s\n" % self.DRIVER)
        # the data source as a system one (ODBCSYSINI/odbc.ini) and a user one
        with open(os.path.join(self.dir, "odbc.ini"), "w") as f:
            f.write("[cleanroom]\nDriver=SQLite3\nDatabase=%s\n" % db)
        self.env = {"ODBCSYSINI": self.dir, "ODBCINI": os.path.join(self.dir, "odbc.ini")}

    # The manager connects with the publication's connection string for the
    # action's data source: a data source the publication does not list
    # gives an empty string, which the driver manager refuses (IM002). The
    # publication lists the data source here, as its author's tool does.
    # The query template is taken line by line, each with its line feed, and
    # text after the last line feed is dropped: the query ends in one.
    def test_open_move_count(self):
        import os
        db = lambda op, **kw: dict({"kind": "database", "op": op, "connection": "DSN=cleanroom",
                                    "query": "SELECT name, points FROM t ORDER BY points\n",
                                    "recordset": "rs", "readonly": 1, "result": "count",
                                    "bindings": [{"column": "name", "table": "", "variable": "n"},
                                                 {"column": "points", "table": "", "variable": "p"}]}, **kw)
        show = {"kind": "script", "text": 'Debug.trace(n + "=" + p + ";")'}
        events = [on_start(db(1300), show, db(1301), show, db(1304), show, db(1302), show,
                           db(1309), {"kind": "script", "text": 'Debug.trace("count " + count + DATABASE_ERROR_MESSAGE)'}, db(1308))]
        old = {k: os.environ.get(k) for k in self.env}
        os.environ.update(self.env)
        try:
            pub = two_pages(events, variables=[
                ("n", "", 0, 0), ("p", 0.0, 0, 0), ("count", 0.0, 0, 0), ("DATABASE_ERROR_MESSAGE", "", 0, 0)])
            pub.props["databases"] = [{"key": "DSN=cleanroom", "connection": "DSN=cleanroom;", "flag": 0,
                                       "user": "", "password": "", "folder": ""}]
            run = run_player(E.write_publication_with_events(pub), ["1000 quit"])
        finally:
            for k, v in old.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "ann=3;bob=5;cy=8;bob=5;count 3")
