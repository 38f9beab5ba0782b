#!/usr/bin/python3
"""The cells of a text's letter effect, from the independent movie model:
LETTERS letters one after another, each a step of STEP seconds held at its
end, the whole scaled to TOTAL seconds at RATE frames a second. Prints one
line a cell: the cell number, then each letter's progress, or -1 where the
cell shows nothing of it.

Usage: text_effect_oracle.py LETTERS STEP TOTAL RATE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'testsupport'))
import vanim_model as vm  # noqa: E402

HOLD_BOTH = 0x0800


def main():
    letters, step, total, rate = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
    movie = vm.Movie(0, rate, 3, False)
    objects = [vm.Obj(i + 1, 2) for i in range(letters)]
    for o in objects:
        movie.entries.append(vm.Entry(o, HOLD_BOTH, vm.f32(step), None))
    length = movie.compute_times()
    movie.compile(vm.f32(vm.f32(total) / length))
    for j, cell in enumerate(movie.cells):
        progress = {}
        for layer in cell:
            for command in layer:
                if command[0] == 'S':
                    progress[movie.objects[command[1]].id] = command[3]
        print(j, ' '.join('%.6f' % progress.get(o.id, -1.0) for o in objects))


if __name__ == '__main__':
    main()
