"""The ink box of a word as FreeType (through Pillow) renders it: the font
file fontconfig finds for the family, at a size in pixels.

    text_oracle.py FAMILY PIXELS TEXT  ->  "WIDTH HEIGHT"
    text_oracle.py --file FONT_FILE PIXELS TEXT  (that file itself)
"""
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont


def main():
    if sys.argv[1] == "--file":
        path, pixels, text = sys.argv[2], int(sys.argv[3]), sys.argv[4]
    else:
        family, pixels, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
        path = subprocess.run(["fc-match", "-f", "%{file}", family], check=True, capture_output=True,
                              text=True).stdout.strip()
    font = ImageFont.truetype(path, pixels)
    image = Image.new("L", (int(pixels * len(text)) + 20, int(pixels * 2) + 20), 0)
    ImageDraw.Draw(image).text((10, 10), text, fill=255, font=font)
    # Pixels of half coverage and more, as the frame's ink is counted.
    box = image.point(lambda v: 255 if v >= 128 else 0).getbbox()
    print(box[2] - box[0], box[3] - box[1])


if __name__ == "__main__":
    main()
