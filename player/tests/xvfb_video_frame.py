"""Whether a screenshot's area shows one frame of ffmpeg's decode.

xvfb_video_frame.py SHOT.rgb SHOT_WIDTH LEFT TOP FRAMES.bgr0 WIDTH HEIGHT INDEX

SHOT.rgb holds the window's pixels as 8-bit RGB rows; FRAMES.bgr0 the
decode as 32-bit BGRX rows. Exits 0 when the area at (LEFT, TOP) is frame
INDEX (-1: the last) within 0.25 on average over the channels: the window
shows the decoded picture unchanged, and neighbouring frames of the clip
differ by about 1 on average.
"""
import sys


def main():
    shot_path, shot_width, left, top, frames_path, width, height, index = sys.argv[1:9]
    shot_width, left, top, width, height, index = map(int, (shot_width, left, top, width, height, index))
    shot = open(shot_path, 'rb').read()
    frames = open(frames_path, 'rb').read()
    size = width * height * 4
    count = len(frames) // size
    if count == 0:
        sys.exit('no frames')
    if index < 0:
        index += count
    frame = frames[index * size:(index + 1) * size]
    total = 0
    for y in range(height):
        row = ((top + y) * shot_width + left) * 3
        if row + width * 3 > len(shot):
            sys.exit(1)
        for x in range(width):
            r, g, b = shot[row + 3 * x:row + 3 * x + 3]
            fb, fg, fr = frame[4 * (y * width + x):4 * (y * width + x) + 3]
            total += abs(r - fr) + abs(g - fg) + abs(b - fb)
    mean = total / (width * height * 3)
    print('mean difference %.3f' % mean)
    sys.exit(0 if mean < 0.25 else 1)


if __name__ == '__main__':
    main()
