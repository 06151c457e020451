"""Which face the tray icon shows: the icon's pixels against the program's own
face pictures, rendered at the icon's size over the icon's background."""

import collections
import os
import subprocess

# The pictures, by what they show.
FACE_FILES = {"smiling": "idle.svg", "laughing": "newquote.svg", "frowning": "failure.svg", "squinting": "busy.svg"}

# A pixel fits a face when no channel is further off than this: renderers
# differ a little at the edges, the faces a lot in eyes and mouth.
TOLERANCE = 64
# The face with the fewest misfits counts only when the next has many more.
CLEAR_MARGIN = 0.25


def _rgba(png):
    return subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png, capture_output=True,
                          check=True, timeout=20).stdout


class FaceBook:
    def __init__(self, faces_dir):
        self.faces_dir = faces_dir
        self.rendered = {}

    def _pictures(self, width, height):
        if (width, height) not in self.rendered:
            pictures = {}
            for face, name in FACE_FILES.items():
                png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height),
                                      os.path.join(self.faces_dir, name)], capture_output=True, check=True,
                                     timeout=20).stdout
                pictures[face] = _rgba(png)
            self.rendered[(width, height)] = pictures
        return self.rendered[(width, height)]

    def misfits(self, width, height, rgb):
        """For each face, how many of the pixels it fails to explain; pixels no
        face explains are covered by something else (Qt's balloon puts its
        tail over the icon) and left out."""
        pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
        # The face covers less of the icon than its ground does of any one colour.
        background = collections.Counter(pixels).most_common(1)[0][0]
        drawn = {face: [[(rgba[4 * i + c] * rgba[4 * i + 3] + background[c] * (255 - rgba[4 * i + 3])) / 255
                         for c in range(3)] for i in range(len(pixels))]
                 for face, rgba in self._pictures(width, height).items()}
        result = dict.fromkeys(drawn, 0)
        covered = 0
        for i, pixel in enumerate(pixels):
            fitting = {face for face in drawn
                       if max(abs(pixel[c] - drawn[face][i][c]) for c in range(3)) <= TOLERANCE}
            covered += not fitting
            for face in drawn:
                result[face] += bool(fitting) and face not in fitting
        return result, covered

    def face(self, width, height, rgb):
        """The face shown, or None when no face is clearly the one or most of
        the icon is covered."""
        misfits, covered = self.misfits(width, height, rgb)
        if covered * 2 > width * height:
            return None
        (best, fewest), (_, next_fewest) = sorted(misfits.items(), key=lambda item: item[1])[:2]
        return best if fewest <= CLEAR_MARGIN * next_fewest else None
