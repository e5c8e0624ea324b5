# SPDX-License-Identifier: MIT
"""Reading screenshots as a person sees them. The keyboard focus's mark, from two screenshots, one with the
focus and one without: which pixels changed, by how much contrast (the accessibility guidelines' ratio of
relative luminances), and whether those that changed by 3 to 1 or more cover at least a band two pixels wide
along the focused control's edges, drawing a solid outline around it. And an arrow's shape in a step
button. Shared by the tests under X and under Wayland, whose screenshots it
reads as rows of (red, green, blue)."""


def _linear(channel):
    value = channel / 255
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    red, green, blue = (_linear(channel) for channel in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(a, b):
    """From 1 (the same colour) to 21 (black and white)."""
    first, second = luminance(a) + 0.05, luminance(b) + 0.05
    return max(first, second) / min(first, second)


class Picture:
    """A screenshot: `rows` of (red, green, blue) tuples."""

    def __init__(self, rows):
        self.rows = rows
        self.height = len(rows)
        self.width = len(rows[0]) if rows else 0

    @classmethod
    def from_x(cls, data, width, height):
        """From an X image in ZPixmap format at depth 24: blue, green, red and one unused byte a pixel."""
        return cls([[(data[i + 2], data[i + 1], data[i]) for i in range(4 * width * y, 4 * width * (y + 1), 4)]
                    for y in range(height)])

    @classmethod
    def from_ppm(cls, data):
        """From a binary PPM (P6, 8 bits a channel), as grim writes it."""
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        magic, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or top != 255:
            raise ValueError(f"not an 8-bit binary PPM: {magic!r}, {top}")
        pixels = data[at + 1:]
        return cls([[tuple(pixels[i:i + 3]) for i in range(3 * width * y, 3 * width * (y + 1), 3)]
                    for y in range(height)])

    def crop(self, x, y, width, height):
        return Picture([row[x:x + width] for row in self.rows[y:y + height]])


class FocusChange:
    """What changed between `without` and `with_` the focus within the rectangle `area` (x, y, width,
    height) of both: `changed` pixels, the `strongest` and `weakest` contrast of a changed pixel, the
    `box` (x, y, width, height) around the `strong` ones that changed by 3 to 1 or more, and `cover`, the
    least share of such pixels along any of that box's four edges (a solid line covers the whole edge)."""

    THRESHOLD = 3.0

    def __init__(self, without, with_, area):
        left, top, width, height = area
        self.changed, self.strongest, self.weakest = 0, 1.0, 21.0
        strong = set()
        for y in range(top, top + height):
            for x in range(left, left + width):
                a, b = without.rows[y][x], with_.rows[y][x]
                if a == b:
                    continue
                ratio = contrast(a, b)
                self.changed += 1
                self.strongest, self.weakest = max(self.strongest, ratio), min(self.weakest, ratio)
                if ratio >= self.THRESHOLD:
                    strong.add((x, y))
        self.strong = len(strong)
        self.box, self.cover = None, 0.0
        if not strong:
            return
        xs, ys = [x for x, _ in strong], [y for _, y in strong]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        self.box = (x0, y0, x1 - x0 + 1, y1 - y0 + 1)
        edges = [[(x, y0) for x in range(x0, x1 + 1)], [(x, y1) for x in range(x0, x1 + 1)],
                 [(x0, y) for y in range(y0, y1 + 1)], [(x1, y) for y in range(y0, y1 + 1)]]
        self.cover = min(sum(point in strong for point in edge) / len(edge) for edge in edges)

    def band_failure(self, width, height, band, exact=True):
        """Why the pixels that changed by 3 to 1 or more do not cover a band `band` wide along the edges of a
        box of `width` and `height` (the area of a perimeter that wide) in a solid outline around it, or
        None. Where not `exact`, the box may be narrower than `width`, down to 85 % of it (less its frame and scroll bar), and
        the band is reckoned on its own width."""
        if self.box is None:
            return "no pixel changed by 3:1 or more"
        box_width, box_height = self.box[2:]
        if box_height < height or box_width < (width if exact else 0.85 * width):
            return f"the outline is {box_width}x{box_height}, smaller than {width}x{height}"
        if self.cover < 0.9:
            return f"the outline has gaps: {self.cover:.0%} of an edge covered"
        across = width if exact else box_width
        needed = across * height - max(0, across - 2 * band) * max(0, height - 2 * band)
        if self.strong < needed:
            return f"{self.strong} pixels changed by 3:1 or more, fewer than a band {band} px wide ({needed})"
        return None

    def __str__(self):
        if self.changed == 0:
            return "no pixel changed"
        outline = ("none" if self.box is None
                   else f"{self.strong} in a box {self.box[2]}x{self.box[3]}, edges {self.cover:.0%} covered")
        return (f"{self.changed} pixels changed, by {self.weakest:.2f} to {self.strongest:.2f}:1; "
                f"changed by 3:1 or more: {outline}")


def outline_failures(comparisons, label, scale=1):
    """Judges pictures taken without and with the focus: in each comparison (what, without, with, area,
    (width, height)) the pixels that change by 3:1 or more must cover a band two pixels wide at the
    screen's `scale` along the edges of a control of that size, in a solid outline. A list's row is as high
    as given, as wide as its list less the scroll bar. Returns what failed, each line led by `label`."""
    failures = []
    for what, without, with_, area, (width, height) in comparisons:
        change = FocusChange(without, with_, area)
        print(f"{label}, {what}: {change}")
        row = what.startswith("the list")
        failure = change.band_failure(width, height, round(2 * scale), exact=not row)
        if failure is None and row and change.box[3] > height:
            failure = f"the outline is {change.box[3]} px high, more than a row"
        if failure is not None:
            failures.append(f"{label}, {what}: {failure} ({change})")
    return failures


def arrow_rows(picture, area):
    """The count of arrow pixels in each row of `area`: those that stand out by 3 to 1 or more from the
    button's colour, the commonest in it, less any line that crosses the whole area (a frame's)."""
    x0, y0, width, height = area
    colours = {}
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            colours[picture.rows[y][x]] = colours.get(picture.rows[y][x], 0) + 1
    face = max(colours, key=colours.get)
    ink = {(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width)
           if contrast(picture.rows[y][x], face) >= 3}
    rows = [y for y in range(y0, y0 + height) if all((x, y) in ink for x in range(x0, x0 + width))]
    columns = [x for x in range(x0, x0 + width) if all((x, y) in ink for y in range(y0, y0 + height))]
    counts = [sum((x, y) in ink and x not in columns for x in range(x0, x0 + width))
              for y in range(y0, y0 + height) if y not in rows]
    return [count for count in counts if count]


def points(counts, way):
    """Whether an arrow whose rows have `counts` pixels points `way` ("up" or "down"): six pixels at least,
    widest at the bottom for up, at the top for down."""
    return sum(counts) >= 6 and (counts[0] < counts[-1]) == (way == "up")
