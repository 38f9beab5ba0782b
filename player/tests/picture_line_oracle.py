"""Where a line's baseline lies, as FreeType (through Pillow) sets a word:
the bottom of the word's ink below the baseline, and the face's ascent, in
pixels, for the font file fontconfig finds for the family.

    picture_line_oracle.py FAMILY PIXELS WORD  ->  "INK_BOTTOM_BELOW_BASELINE ASCENT"
"""
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont


def main():
    family, pixels, word = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    path = subprocess.run(["fc-match", "-f", "%{file}", family], check=True, capture_output=True,
                          text=True).stdout.strip()
    font = ImageFont.truetype(path, pixels)
    base = pixels * 2
    image = Image.new("L", (int(pixels * len(word)) + 20, pixels * 4), 0)
    ImageDraw.Draw(image).text((10, base), word, fill=255, font=font, anchor="ls")
    # Pixels of half coverage and more, as the frame's ink is counted.
    box = image.point(lambda v: 255 if v >= 128 else 0).getbbox()
    print(box[3] - base, font.getmetrics()[0])


if __name__ == "__main__":
    main()
