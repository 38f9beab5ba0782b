"""Wave objects and sound actions: the independent writer and reader agree,
and what the writer's actions play is in the player's mixed sound."""

import os
import unittest

from cleanroom import appearance as A
from cleanroom import events as E
from cleanroom import images as I
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import sound as S
from cleanroom.container import Folder, FolderReader


def writer(parent, obj, version):
    if obj.code[:2] == S.WAVE_OBJECT:
        return S.write_wave_object(parent, obj, version)
    return A.write_image_object(parent, obj, version)


def play(ms_delay=0, wait=1):
    return [{"kind": "sound", "target": (2, 0, 4), "action": 330, "start": 0, "end": -1, "count": 0,
             "mode": 0, "wait": wait}]


class IndependentRoundTrip(unittest.TestCase):
    def test_wave_properties(self):
        sets = Folder()
        want = {"flags": 0x06, "play_count": 2, "start": 10, "end": 900, "volume": 80, "fade_in": 5,
                "fade_out": 6, "wave": S.wave_resource(30), "channel": 3, "preload": 1}
        S.w_wave_props(sets, want, 0x05000050)
        got = S.r_wave_props(FolderReader(sets.to_bytes()), 0x05000050)
        for k, v in want.items():
            if k == "wave":
                self.assertEqual((got[k]["number"], got[k]["type"]), (30, S.WAVE_TYPE))
            else:
                self.assertEqual(got[k], v, k)


class Played(unittest.TestCase):
    def run_page(self, actions, quit_at=1500, more_events=()):
        snd = O.PlacedObject((2, 0, 4), "beep", {"wave": S.wave_resource(30)})
        pub = P.one_grey_page([snd], events=[
            {"name": "s", "triggers": [{"kind": "autostart"}], "actions": actions}] + list(more_events))
        raw = I.add_resources(E.write_publication_with_events(pub, write_object=writer), {30: S.tone(300)})
        run, audio = S.run_with_audio(raw, ["%d quit" % quit_at])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertTrue(os.path.exists(audio))
        return run, S.loud_spans(audio)

    def close(self, spans, want, slack=30):
        self.assertEqual(len(spans), len(want), spans)
        for (a, b), (c, d) in zip(spans, want):
            self.assertLessEqual(abs(a - c), slack, spans)
            self.assertLessEqual(abs(b - d), slack, spans)

    def test_a_waiting_play_holds_the_list(self):
        # delay 200, play 300 ms and wait, delay 100, play again
        run, spans = self.run_page([{"kind": "delay", "delay": 200}] + play() +
                                   [{"kind": "delay", "delay": 100}] + play() + [
                                       {"kind": "script", "text": 'Debug.trace("end")'}])
        self.close(spans, [(200, 500), (600, 900)])
        self.assertEqual(run.trace, "end")

    def test_synchronisation_triggers(self):
        # The wave object tells the page when its sound starts (700) and ends
        # (701), also when nobody waits for it. A play that does not wait is
        # delivered at once, and so is the start it posts: "start" comes
        # before the next action of the list.
        sync = lambda event, text: {"name": text, "triggers": [{"kind": "sync", "event": event, "source": (2, 0, 4)}],
                                    "actions": [{"kind": "script", "text": 'Debug.trace("%s")' % text}]}
        run, spans = self.run_page(play(wait=0) + [{"kind": "script", "text": 'Debug.trace("go;")'}],
                                   more_events=[sync(700, "start;"), sync(701, "end;"),
                                                {"name": "other", "triggers": [{"kind": "sync", "event": 701,
                                                                                "source": (2, 0, 9)}],
                                                 "actions": [{"kind": "script", "text": 'Debug.trace("never")'}]}])
        self.close(spans, [(0, 300)])
        self.assertEqual(run.trace, "start;go;end;")

    def test_stop_and_volume(self):
        # play without waiting and stop after 100 ms; play again and turn
        # the volume down to 0 after 100 ms
        run, spans = self.run_page(play(wait=0) + [
            {"kind": "delay", "delay": 100},
            {"kind": "sound", "target": (2, 0, 4), "action": 201, "fade": 0, "channel": -1, "selection": 0},
            {"kind": "delay", "delay": 200}] + play(wait=0) + [
            {"kind": "delay", "delay": 100},
            {"kind": "sound", "target": (2, 0, 4), "action": 300, "volume_mode": 0, "volume": 0, "fade": 0}])
        self.close(spans, [(0, 100), (300, 400)])


if __name__ == "__main__":
    unittest.main()


class PlayedVideo(unittest.TestCase):
    def test_video_object_plays_its_clip(self):
        # A clip of half a second of red and then of blue (made by ffmpeg),
        # stored inside the publication, played on the page stretched over
        # the object (flags: drawn stream 0x200, plays when shown 0x8,
        # stretched 2).
        import shutil
        if not shutil.which("ffmpeg"):
            self.skipTest("ffmpeg is not installed")
        clip = S.ffmpeg_clip(("red", "blue"))
        video = O.PlacedObject((1, 5, 3), "v", {"rect": (20, 20, 180, 140), "flags": 0x020A,
                                                 "file": {"number": 50, "part": 0, "type": S.AVI_TYPE}})
        pub = P.one_grey_page([video])
        raw = I.add_resources(P.write_publication(pub, write_object=S.write_video_object), {50: clip})
        from cleanroom.run import run_player
        run = run_player(raw, ["1500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        first = {}
        for i, f in enumerate(run.frames):
            first.setdefault(run.pixel(i, 100, 80), f[0])
        near = lambda a, b: all(abs(x - y) <= 3 for x, y in zip(a, b))
        red = [t for c, t in first.items() if near(c, (255, 0, 0))]
        blue = [t for c, t in first.items() if near(c, (0, 0, 255))]
        self.assertEqual(red, [0])
        self.assertEqual(len(blue), 1)
        self.assertGreaterEqual(blue[0], 450)
        self.assertLessEqual(blue[0], 550)
        self.assertEqual(run.pixel(0, 10, 10), (128, 128, 128))

    def test_video_actions(self):
        # Not playing by itself; a play action from 500 ms (the blue half) at
        # 300 ms and a stop 200 ms later; the video tells the page both.
        import shutil
        if not shutil.which("ffmpeg"):
            self.skipTest("ffmpeg is not installed")
        clip = S.ffmpeg_clip(("red", "blue"))
        video = O.PlacedObject((1, 5, 3), "v", {"rect": (20, 20, 180, 140), "flags": 0x0202,
                                                 "file": {"number": 50, "part": 0, "type": S.AVI_TYPE}})
        sync = lambda event, text: {"name": text, "triggers": [{"kind": "sync", "event": event, "source": (1, 5, 3)}],
                                    "actions": [{"kind": "script", "text": 'Debug.trace("%s")' % text}]}
        events = [{"name": "s", "triggers": [{"kind": "autostart"}], "actions": [
            {"kind": "delay", "delay": 300},
            {"kind": "video", "target": (1, 5, 3), "action": 320, "first": 500, "second": -1, "events": 1},
            {"kind": "delay", "delay": 200},
            {"kind": "video", "target": (1, 5, 3), "action": 321}]}, sync(700, "start;"), sync(701, "stop;")]
        pub = P.one_grey_page([video], events=events)
        raw = I.add_resources(E.write_publication_with_events(pub, write_object=S.write_video_object), {50: clip})
        from cleanroom.run import run_player
        run = run_player(raw, ["1500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "start;stop;")
        blue = [f[0] for i, f in enumerate(run.frames)
                if all(abs(a - b) <= 3 for a, b in zip(run.pixel(i, 100, 80), (0, 0, 255)))]
        self.assertTrue(blue)
        self.assertGreaterEqual(blue[0], 300)
        self.assertLess(blue[0], 350)
        self.assertLessEqual(run.frames[-1][0], 550)   # nothing is drawn after the stop
