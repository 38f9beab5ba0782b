"""The MIDI sequence and CD audio objects' own fields, written and read
independently and played headless: what each field does is heard in the
player's mixed sound (a General MIDI sound font, a disc's tracks in a
folder) and seen in the trace of the synchronisation events."""

import os
import tempfile
import unittest

from cleanroom import events as E
from cleanroom import images as I
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import sound as S
from cleanroom.container import Folder, FolderReader, FormatError
from cleanroom.run import player_path

PLAY_WHEN_SHOWN, STOP_ON_DETACH = 0x02, 0x20
# two notes: A from 0 to 400 ms, C from 600 to 1000 ms
TUNE = [(0, 400, 69, 110), (600, 1000, 72, 110)]
# the disc: three tracks of 400, 700 and 300 ms
TRACKS = [(400, 440), (700, 660), (300, 880)]


def two_pages(objects, events):
    one = P.Page(1, "One", {"background": 0x808080, "rect": (0, 0, 320, 200), "events": list(events)},
                 objects=objects)
    two = P.Page(2, "Two", {"background": 0xFF0000, "rect": (0, 0, 320, 200)})
    return P.Publication(props={"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42},
                         version=0x05000050,
                         chapters=[P.Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                             pages=[one, two])])


def sync_events(source):
    def one(event, text):
        return {"name": text, "triggers": [{"kind": "sync", "event": event, "source": source}],
                "actions": [{"kind": "script", "text": 'Debug.trace("%s")' % text}]}
    return [one(700, "start;"), one(701, "end;")]


def goto_two_after(ms):
    return {"name": "leave", "triggers": [{"kind": "autostart"}],
            "actions": [{"kind": "delay", "delay": ms},
                        {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 0),
                         "dest": (0, 4, 2)}]}


def onsets(levels, step, quiet=150, loud=400):
    """Times (ms) where the level rises from quiet to loud."""
    out, silent = [], True
    for i, v in enumerate(levels):
        if silent and v >= loud:
            out.append(i * step)
            silent = False
        elif v < quiet:
            silent = True
    return out


class RoundTrip(unittest.TestCase):
    def test_fields_and_their_defaults(self):
        want = {"flags": 0x1A, "play_count": 3, "start": 250, "end": 900, "volume": 70, "fade_in": 40,
                "fade_out": 60}
        for name, write, read, extra in (("MIDI", S.w_midi_props, S.r_midi_props, {"midi": S.midi_resource(31)}),
                                         ("CD", S.w_cd_props, S.r_cd_props, {})):
            with self.subTest(name):
                sets = Folder()
                write(sets, dict(want, **extra), 0x05000050)
                got = read(FolderReader(sets.to_bytes()), 0x05000050)
                self.assertEqual({k: got[k] for k in want}, want)
                if extra:
                    self.assertEqual((got["midi"]["number"], got["midi"]["type"]), (31, S.MIDI_TYPE))
                # a record that ends after the play count keeps the defaults
                sets = Folder()
                write(sets, dict(want, cut_before=("start",), **extra), 0x05000050)
                got = read(FolderReader(sets.to_bytes()), 0x05000050)
                self.assertEqual((got["start"], got["end"], got["volume"], got["fade_in"], got["fade_out"]),
                                 (0, -1, 100, 0, 0))

    def test_a_midi_record_without_its_resource_is_refused(self):
        sets = Folder()
        rec = sets.add(None)
        S._w_sound_level(rec, dict(S.SOUND_NEW), 0x05000050)
        with self.assertRaisesRegex(FormatError, "MIDI resource"):
            S.r_midi_props(FolderReader(sets.to_bytes()), 0x05000050)


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PlayedMidi(unittest.TestCase):
    def play(self, quit_at=2000, leave_at=None, **fields):
        obj = O.PlacedObject((2, 1, 4), "tune", dict({"midi": S.midi_resource(30), "flags": 0x22}, **fields))
        events = sync_events((2, 1, 4)) + ([goto_two_after(leave_at)] if leave_at else [])
        raw = I.add_resources(E.write_publication_with_events(two_pages([obj], events),
                                                              write_object=S.write_sound_object),
                              {30: S.midi_file(TUNE)})
        run, audio = S.run_with_audio(raw, ["%d quit" % quit_at])
        self.assertEqual(run.status, 0, run.stderr)
        return run, S.levels(audio, 50)

    def test_fields_as_heard(self):
        _, full = self.play()
        self.assertEqual(onsets(full, 50), [0, 600])
        peak = max(full)
        cases = [
            # (fields, the notes' onsets, check of the levels, trace)
            ({"flags": STOP_ON_DETACH}, [], None, ""),
            ({"volume": 0}, [], None, "start;end;"),
            ({"volume": 50}, [0, 600], lambda lv: abs(max(lv) / peak - 0.5) < 0.1, "start;end;"),
            ({"fade_in": 600}, [600], lambda lv: lv[0] < 0.3 * peak and max(lv[12:16]) > 0.9 * peak, "start;end;"),
            ({"fade_out": 500}, [0, 600], lambda lv: max(lv[16:19]) < 0.6 * max(full[16:19]), "start;end;"),
        ]
        for fields, notes, check, trace in cases:
            with self.subTest(**fields):
                run, lv = self.play(**fields)
                self.assertEqual(onsets(lv, 50), notes, lv[:24])
                if check:
                    self.assertTrue(check(lv), lv[:24])
                self.assertEqual(run.trace, trace)

    def test_leaving_the_page_stops_it_only_with_its_flag(self):
        _, lv = self.play(leave_at=300, flags=PLAY_WHEN_SHOWN | STOP_ON_DETACH)
        self.assertEqual(onsets(lv, 50), [0])
        self.assertEqual(max(lv[8:]), 0)
        _, lv = self.play(leave_at=300, flags=PLAY_WHEN_SHOWN)
        self.assertEqual(onsets(lv, 50), [0, 600])

    # A start between the notes: the note at 600 ms is to sound 600 - start
    # ms in. The seek, read literally, drops the events before the start
    # with delta 0 and stops seeking only on the next pass after an event at
    # or after the start was taken, so that event is dropped too (a start of
    # 500 loses the note) and the rest is timed from the last event before
    # the start (a start of 200 sounds it at 200).
    def test_a_start_between_notes_keeps_the_time_to_the_next(self):
        for start in (200, 500):
            with self.subTest(start=start):
                _, lv = self.play(start=start)
                self.assertEqual(onsets(lv, 50), [600 - start], lv[:24])

    # The reader ends its fill with -103 once past the end time, and read
    # literally the buffer filled so far is then not sent (a non-zero result
    # ends the refill pass before the send): an end of 500 ms would play
    # nothing at all, where the first note (0-400 ms) lies wholly before it.
    def test_an_end_time_keeps_the_music_before_it(self):
        _, lv = self.play(end=500)
        self.assertEqual(onsets(lv, 50), [0], lv[:24])


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PlayedCDAudio(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tracks = tempfile.mkdtemp(prefix="cleanroom-cd-", dir=os.environ.get("TEST_TMPDIR"))
        for n, (ms, freq) in enumerate(TRACKS, 1):
            with open(os.path.join(cls.tracks, "track%02d.wav" % n), "wb") as f:
                f.write(S.tone(ms, freq))

    def play(self, leave_at=None, **fields):
        obj = O.PlacedObject((2, 2, 4), "disc", dict({"flags": 0x22, "start": 1, "end": -1}, **fields))
        events = sync_events((2, 2, 4)) + ([goto_two_after(leave_at)] if leave_at else [])
        raw = E.write_publication_with_events(two_pages([obj], events), write_object=S.write_sound_object)
        run, audio = S.run_with_audio_env(raw, ["2500 quit"], {"RK_CD_TRACKS": self.tracks})
        self.assertEqual(run.status, 0, run.stderr)
        return run, S.loud_spans(audio), S.levels(audio, 50)

    def close(self, spans, want, slack=30):
        self.assertEqual(len(spans), len(want), spans)
        for (a, b), (c, d) in zip(spans, want):
            self.assertLessEqual(abs(a - c), slack, spans)
            self.assertLessEqual(abs(b - d), slack, spans)

    def test_tracks_of_the_range(self):
        # the end is a track position: the range stops where that track
        # starts; -1 plays the start track alone, 99 to the end of the disc
        for start, end, want in ((1, -1, 400), (2, -1, 700), (3, -1, 300), (1, 2, 400), (1, 3, 1100),
                                 (2, 99, 1000)):
            with self.subTest(start=start, end=end):
                run, spans, _ = self.play(start=start, end=end)
                self.close(spans, [(0, want)])
                self.assertEqual(run.trace, "start;end;")

    def test_volume_and_fades(self):
        _, _, full = self.play(end=3)
        peak = max(full)
        _, _, half = self.play(end=3, volume=50)
        self.assertLess(abs(max(half) / peak - 0.5), 0.05)
        _, spans, lv = self.play(start=2, end=3, fade_in=300)
        self.assertLess(lv[0], 0.3 * peak)
        self.assertGreater(lv[6], 0.95 * peak)
        # the fade-out starts its fade of 400 ms where 400 ms are left
        _, spans, lv = self.play(end=3, fade_out=400)
        self.assertGreater(min(lv[:14]), 0.95 * peak)
        self.assertLess(lv[20], 0.4 * peak)
        self.close(spans, [(0, 1100)], slack=80)

    def test_leaving_the_page_stops_it_only_with_its_flag(self):
        run, spans, _ = self.play(end=3, leave_at=300, flags=PLAY_WHEN_SHOWN | STOP_ON_DETACH)
        self.close(spans, [(0, 300)])
        self.assertEqual(run.trace, "start;end;")
        run, spans, _ = self.play(end=3, leave_at=300, flags=PLAY_WHEN_SHOWN)
        self.close(spans, [(0, 1100)])
        self.assertEqual(run.trace, "start;")

    def test_not_played_unless_shown_with_its_flag(self):
        run, spans, _ = self.play(flags=STOP_ON_DETACH)
        self.assertEqual((spans, run.trace), ([], ""))


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class Requests(unittest.TestCase):
    """Stop and volume requests aimed at the objects 300 ms into their play."""

    def play(self, kind, request):
        tracks = tempfile.mkdtemp(prefix="cleanroom-cd-", dir=os.environ.get("TEST_TMPDIR"))
        for n, (ms, freq) in enumerate(TRACKS, 1):
            with open(os.path.join(tracks, "track%02d.wav" % n), "wb") as f:
                f.write(S.tone(ms, freq))
        code = (2, 2, 4) if kind == "cd" else (2, 1, 4)
        props = {"flags": 0x22, "start": 1, "end": 3} if kind == "cd" else {"flags": 0x22, "midi": S.midi_resource(30)}
        request = dict(request, kind="sound", target=code, view=(0, 0, 0), page=(0, 0, 0))
        events = [{"name": "r", "triggers": [{"kind": "autostart"}], "actions": [{"kind": "delay", "delay": 300}, request]}]
        raw = I.add_resources(E.write_publication_with_events(two_pages([O.PlacedObject(code, "s", props)], events),
                                                              write_object=S.write_sound_object),
                              {30: S.midi_file(TUNE)})
        run, audio = S.run_with_audio_env(raw, ["2000 quit"], {"RK_CD_TRACKS": tracks})
        self.assertEqual(run.status, 0, run.stderr)
        return S.levels(audio, 100)[:12]

    def test_stop_and_volume(self):
        stop_fading = {"action": 201, "fade": 300, "channel": -1, "selection": 0}
        half = {"action": 300, "volume_mode": 0, "volume": 50, "fade": 0}
        half_relative = {"action": 300, "volume_mode": 1, "volume": -50, "fade": 0}
        fade_out = {"action": 300, "volume_mode": 0, "volume": 0, "fade": 400}
        # the disc's steady tone: the share of the full level in each 100 ms
        for request, shares in ((stop_fading, [1, 1, 1, 1, 2 / 3, 1 / 3, 0, 0]), (half, [1, 1, 1] + [0.5] * 8),
                                (half_relative, [1, 1, 1] + [0.5] * 8), (fade_out, [1, 1, 1, 1, 0.75, 0.5, 0.25, 0])):
            with self.subTest("cd", **request):
                lv = self.play("cd", request)
                full = lv[0]
                for got, share in zip(lv, shares):
                    self.assertLess(abs(got - share * full), 0.06 * full, lv)
        # the tune: its second note (600 ms) is gone after a stop, at half
        # its level after a volume of 50
        normal = self.play("midi", {"action": 300, "volume_mode": 0, "volume": 100, "fade": 0})
        self.assertEqual(onsets(self.play("midi", stop_fading), 100), [0])
        for request in (half, half_relative):
            with self.subTest("midi", **request):
                lv = self.play("midi", request)
                self.assertLess(abs(lv[6] / normal[6] - 0.5), 0.08, (lv, normal))


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class StopBeforePlaying(unittest.TestCase):
    def test_a_sound_started_when_shown_first_stops_the_other_players(self):
        tracks = tempfile.mkdtemp(prefix="cleanroom-cd-", dir=os.environ.get("TEST_TMPDIR"))
        for n, (ms, freq) in enumerate(TRACKS, 1):
            with open(os.path.join(tracks, "track%02d.wav" % n), "wb") as f:
                f.write(S.tone(ms, freq))
        # (CD flags, MIDI flags, which attaches first, the disc heard, the tune heard)
        stop_cd, stop_midi = 0x10, 0x08
        cases = [(0x22, 0x22, "cd", True, True), (0x22, 0x22 | stop_cd, "cd", False, True),
                 (0x22 | stop_midi, 0x22, "midi", True, False), (0x22, 0x22 | stop_cd, "midi", True, True)]
        for cd_flags, midi_flags, first, disc, tune in cases:
            with self.subTest(cd=hex(cd_flags), midi=hex(midi_flags), first=first):
                cd = O.PlacedObject((2, 2, 4), "disc", {"flags": cd_flags, "start": 1, "end": 3})
                mid = O.PlacedObject((2, 1, 5), "tune", {"midi": S.midi_resource(30), "flags": midi_flags})
                objects = [cd, mid] if first == "cd" else [mid, cd]
                raw = I.add_resources(E.write_publication_with_events(two_pages(objects, []),
                                                                      write_object=S.write_sound_object),
                                      {30: S.midi_file(TUNE)})
                run, audio = S.run_with_audio_env(raw, ["2000 quit"], {"RK_CD_TRACKS": tracks})
                self.assertEqual(run.status, 0, run.stderr)
                lv = S.levels(audio, 100)[:11]
                # the disc's tones are loud and steady, the tune's notes soft
                # and decaying, starting at 0 and 600 ms
                self.assertEqual(min(lv) > 5000, disc, lv)
                if not disc:
                    self.assertEqual(onsets(lv, 100), [0, 600] if tune else [], lv)
                elif tune:
                    self.assertGreater(lv[6], lv[5] + 300, lv)
                else:
                    self.assertEqual(max(lv) - min(lv), 0, lv)


if __name__ == "__main__":
    unittest.main()
