#!/usr/bin/env python3
"""Writes the stand-in resources of the editor into resources/.

The maker's effect programs, control layouts, firmware images and styles are
not available to us, so this script makes stand-ins in exactly the formats,
numbering and sizes the editor and the pedal expect.  The programs are benign (correct headers, a body
that makes no sound), the firmware images only idle.  Every file is written
by name, so that the maker's file can later replace it one for one.

Standard library only; the output is the same on every run.
Usage: python3 tools/gen_resources.py [resources folder]
"""

import html
import os
import struct
import sys

# ---------------------------------------------------------------------------
# The catalogue: number, display name, category, one-line description,
# pots, switches (name, off text, on text), selectors (name, options).
# ---------------------------------------------------------------------------

NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
INTERVALS16 = ["-24", "-12", "-7", "-5", "-4", "-3", "-2", "-1",
               "Detune", "+1", "+2", "+3", "+4", "+5", "+7", "+12"]
PATTERNS16 = ["Up", "Down", "Up Down", "Down Up", "Random", "Octave Up",
              "Octave Dn", "Fifths", "Thirds", "Chord", "Trill", "Skip",
              "Stairs", "Bounce", "Gallop", "Pedal Tone"]

OFF_ON = ("OFF", "ON")


def sw(name, off="OFF", on="ON"):
    return (name, off, on)


EFFECTS = [
    (0x01, "Clean Boost", "gain",
     "A clean, transparent boost that raises the level without adding much colour.",
     ["Gain", "Level", "Tone"], [], []),
    (0x02, "Overdrive", "gain",
     "A smooth, amp-like overdrive that responds to picking strength.",
     ["Drive", "Tone", "Level"], [sw("Bright")], []),
    (0x03, "Distortion", "gain",
     "A hard-clipping distortion with a two-band tone stack.",
     ["Gain", "Bass", "Treble", "Level"], [sw("Clip", "Soft", "Hard")], []),
    (0x04, "1 Band Parametric EQ", "filter",
     "One fully parametric equaliser band: frequency, gain and width.",
     ["Freq", "Gain", "Q", "Level"], [sw("Filter", "Peak", "Shelf")],
     [("Range", ["Low", "Mid", "High", "Full"])]),
    (0x05, "Fuzz", "gain",
     "A thick, saturated fuzz with a simple tone control.",
     ["Fuzz", "Tone", "Level"], [sw("Gate")], []),
    (0x06, "Octaver", "synthesis",
     "Adds tracked voices one octave below and one octave above the dry signal.",
     ["Dry", "Octave Down", "Octave Up", "Tone"], [],
     [("Tracking", ["Low", "Mid", "High", "Chord", "Bass"])]),
    (0x07, "Overdrive + Boost", "gain",
     "An overdrive and a clean boost in one effect, in either order.",
     ["Drive", "Tone", "Level", "Boost"],
     [sw("Order", "OD First", "Boost 1st"), sw("Boost")], []),
    (0x08, "Chorus", "modulation",
     "A classic chorus that thickens the sound with a slowly modulated copy.",
     ["Rate", "Depth", "Mix", "Tone"], [sw("Mode", "Mono", "Stereo")], []),
    (0x09, "Pitch Shifter", "synthesis",
     "Shifts the pitch by a fixed interval and mixes it with the dry signal.",
     ["Mix", "Fine Tune", "Level"], [], [("Interval", INTERVALS16)]),
    (0x0A, "Harmonizer", "synthesis",
     "Adds a second voice a scale interval away, following the chosen key and scale.",
     ["Mix", "Level", "Voice 2 Mix"], [],
     [("Key", NOTES),
      ("Scale", ["Major", "Minor", "Dorian", "Mixolydian", "Pentatonic"])]),
    (0x0B, "Flanger", "modulation",
     "A sweeping comb-filter flanger with feedback.",
     ["Rate", "Depth", "Feedback", "Manual", "Mix"],
     [sw("Polarity", "Positive", "Negative")], []),
    (0x0C, "Compressor", "dynamic",
     "Evens out the level of the playing and adds sustain.",
     ["Sustain", "Attack", "Level", "Blend"], [sw("Knee", "Hard", "Soft")], []),
    (0x0D, "Fuzz + Octave", "gain",
     "A fuzz with a switchable octave-up voice on top.",
     ["Fuzz", "Tone", "Level", "Octave"], [sw("Octave")], []),
    (0x0E, "Treble Booster", "gain",
     "A boost focused on the upper mids and treble, to push an amp.",
     ["Boost", "Level"], [sw("Range", "Treble", "Full")], []),
    (0x0F, "Phaser", "modulation",
     "A swirling phaser with a choice of the number of stages.",
     ["Rate", "Depth", "Feedback", "Mix"], [],
     [("Stages", ["2", "4", "6", "8", "10", "12"])]),
    (0x10, "Digital Delay", "other",
     "A clean digital delay with tap division and trails.",
     ["Time", "Feedback", "Mix", "Tone"],
     [sw("Tap Div", "Quarter", "Dotted 8th"), sw("Trails")], []),
    (0x11, "6 Band Graphic EQ", "filter",
     "A six-band graphic equaliser with an output level.",
     ["100 Hz", "200 Hz", "400 Hz", "800 Hz", "1.6 kHz", "3.2 kHz", "Level"],
     [], []),
    (0x12, "Crunch", "gain",
     "A light, open crunch with a three-band tone stack.",
     ["Gain", "Bass", "Mid", "Treble", "Level"],
     [sw("Voice", "Smooth", "Edgy")], []),
    (0x13, "Guitar Synth", "synthesis",
     "A two-oscillator synthesizer driven by the pitch of the guitar, with filter and envelope.",
     ["Osc 1 Level", "Osc 2 Level", "Sub Level", "Dry Level", "Cutoff",
      "Resonance", "Attack", "Decay", "Sustain", "Release"],
     [sw("Osc 1"), sw("Osc 2"), sw("Sub Osc"), sw("Osc 2 Octave", "Down", "Up"),
      sw("Filter Env"), sw("Filter Type", "Low Pass", "Band Pass"),
      sw("Env Trigger", "Single", "Multi"), sw("Portamento"), sw("Sync"),
      sw("Ring Mod"), sw("Tracking", "Fast", "Smooth"),
      sw("Dry Path", "Mute", "Through")],
     [("Osc 1 Wave", ["Sine", "Triangle", "Saw", "Square", "Pulse"]),
      ("Osc 2 Wave", ["Sine", "Triangle", "Saw", "Square"])]),
    (0x14, "Bass Synth", "synthesis",
     "A monophonic synth voice with a resonant filter, voiced for low notes.",
     ["Cutoff", "Resonance", "Decay", "Sub", "Mix"], [],
     [("Wave", ["Saw", "Square", "Pulse", "Triangle"])]),
    (0x15, "Boost X2", "gain",
     "Two independent boost stages in series.",
     ["Boost A", "Boost B", "Tone"], [sw("Order", "A First", "B First")], []),
    # Entry 0x16: the layout declares 7 pots and 2 switches but holds only six
    # pot lines and two switch lines; see LAYOUT_0x16 below.
    (0x16, "High Gain Lead", "gain",
     "A high-gain lead channel with a full tone stack and presence.",
     ["Gain", "Bass", "Mid", "Treble", "Presence", "Level"],
     [sw("Boost"), sw("Tight")], []),
    (0x17, "Bass Overdrive", "gain",
     "An overdrive for bass that keeps the low end with a clean blend.",
     ["Drive", "Blend", "Bass", "Treble", "Level"], [], []),
    (0x18, "Auto-Wah", "filter",
     "An envelope-controlled wah that follows the playing dynamics.",
     ["Sensitivity", "Range", "Q", "Mix"], [sw("Direction", "Up", "Down")], []),
    (0x19, "Tremolo", "modulation",
     "Rhythmic volume modulation with a choice of wave shapes.",
     ["Rate", "Depth", "Level"], [],
     [("Wave", ["Sine", "Triangle", "Square", "Ramp Up", "Ramp Down"])]),
    (0x1A, "Germanium Fuzz", "gain",
     "A soft, vintage-voiced fuzz that cleans up with the guitar volume.",
     ["Fuzz", "Level"], [sw("Bias", "Warm", "Sputter")], []),
    (0x1B, "Tape Echo", "other",
     "A delay with the wow, flutter and darkening repeats of a tape machine.",
     ["Time", "Feedback", "Mix", "Wow", "Flutter", "Tone"],
     [sw("Heads", "Single", "Multi")], []),
    (0x1C, "Distortion + Gate", "gain",
     "A distortion followed by a noise gate.",
     ["Gain", "Tone", "Level", "Threshold", "Release"], [sw("Gate")], []),
    (0x1D, "Vibrato", "modulation",
     "Pitch modulation without the dry signal.",
     ["Rate", "Depth", "Level"], [sw("Rise")], []),
    (0x1E, "Rotary Speaker", "modulation",
     "A rotating speaker with horn and drum, slow and fast speeds.",
     ["Slow Rate", "Fast Rate", "Acceleration", "Drive", "Horn Level",
      "Drum Level", "Mix"],
     [sw("Speed", "Slow", "Fast"), sw("Brake"), sw("Mic Spread", "Narrow", "Wide")],
     []),
    (0x1F, "Square-Wave Tremolo", "modulation",
     "A choppy on-off tremolo with adjustable duty cycle.",
     ["Rate", "Depth", "Duty", "Level"], [], []),
    (0x20, "Ring Modulator", "modulation",
     "Multiplies the signal with a sine carrier for bell-like, metallic tones.",
     ["Frequency", "Mix", "Fine", "LFO Rate", "LFO Depth"],
     [sw("Range", "Low", "High")], []),
    (0x21, "Chorus Ensemble", "modulation",
     "A chorus with several voices spread across the stereo field.",
     ["Rate", "Depth", "Mix", "Spread"], [],
     [("Voices", ["2", "3", "4", "6"])]),
    (0x22, "Organ", "synthesis",
     "An organ-like sound built from octave voices of the guitar signal.",
     ["Sub", "Fundamental", "Upper", "Percussion", "Mix", "Level"],
     [sw("Click")], []),
    (0x23, "Jet Flanger", "modulation",
     "A deep flanger with strong feedback, swept by an LFO or the envelope.",
     ["Rate", "Depth", "Feedback", "Manual"], [sw("Sweep", "LFO", "Envelope")], []),
    (0x24, "Hall Reverb", "other",
     "A large, smooth concert-hall reverb.",
     ["Decay", "Pre Delay", "Tone", "Mix", "Size"], [sw("Trails")], []),
    (0x25, "Pitch Bend", "synthesis",
     "Bends the pitch towards the chosen interval under control of a pot.",
     ["Position", "Mix", "Level"], [],
     [("Interval", ["+1 Oct", "+2 Oct", "-1 Oct", "-2 Oct", "+5th", "-4th"])]),
    (0x26, "Spring Reverb", "other",
     "The drip and splash of an amplifier spring tank.",
     ["Dwell", "Tone", "Mix"], [sw("Springs", "Two", "Three")], []),
    (0x27, "IR Loader + 2 Band EQ", "impulse_response",
     "Plays the signal through a loaded impulse response, followed by a two-band equaliser.",
     ["Low", "Low Freq", "High", "High Freq", "Level", "Mix"], [sw("Low Cut")], []),
    (0x28, "Doubler", "modulation",
     "Automatic double tracking: a short, slightly detuned copy of the signal.",
     ["Delay", "Detune", "Mix", "Spread"], [], []),
    (0x29, "Overdrive + IR", "impulse_response",
     "An overdrive stage followed by a loaded impulse response.",
     ["Drive", "Tone", "Level", "IR Level"], [sw("Drive")], []),
    (0x2A, "Distortion + IR", "impulse_response",
     "A distortion stage followed by a loaded impulse response.",
     ["Gain", "Tone", "Level", "IR Level"],
     [sw("Distortion"), sw("Clip", "Soft", "Hard")], []),
    (0x2B, "IR Loader with Tone", "impulse_response",
     "Plays the signal through a loaded impulse response, with a tone control.",
     ["Tone", "Level", "Mix"], [], []),
    (0x2C, "Saw-Wave Synth", "synthesis",
     "A sawtooth synth voice with a resonant filter and envelope.",
     ["Cutoff", "Resonance", "Attack", "Decay", "Mix"],
     [sw("Octave", "Normal", "Down")],
     [("Filter", ["Low Pass", "High Pass", "Band Pass", "Notch"])]),
    (0x2D, "Pulse-Wave Synth", "synthesis",
     "A pulse-wave synth voice with adjustable width and pulse-width modulation.",
     ["Width", "Cutoff", "Resonance", "Envelope", "Mix"], [sw("PWM")], []),
    (0x2E, "Barber Pole Phaser", "modulation",
     "A phaser whose sweep seems to rise or fall for ever.",
     ["Rate", "Depth", "Feedback", "Mix"], [sw("Direction", "Up", "Down")], []),
    (0x2F, "Detune", "modulation",
     "Adds a slightly detuned copy for a wide, static chorus.",
     ["Detune", "Delay", "Mix"], [], []),
    (0x30, "Bit Crusher", "synthesis",
     "Reduces the bit depth and sample rate for lo-fi, digital grit.",
     ["Bits", "Sample Rate", "Mix", "Level"], [], []),
    (0x31, "Ping-Pong Delay", "other",
     "A stereo delay whose repeats bounce between left and right.",
     ["Time", "Feedback", "Mix", "Spread"], [],
     [("Division", ["1/4", "1/8", "Dotted 1/8", "1/8 Trip", "1/16"])]),
    (0x32, "Plate Reverb", "other",
     "A bright, dense plate reverb.",
     ["Decay", "Damping", "Pre Delay", "Mix"], [], []),
    (0x33, "Noise Gate", "dynamic",
     "Silences the signal below a threshold, to cut hum and hiss between notes.",
     ["Threshold", "Release"], [sw("Mode", "Gate", "Expander")], []),
    (0x34, "Delay + Reverb", "other",
     "A modulated delay and a reverb, in series or in parallel.",
     ["Delay Time", "Feedback", "Delay Tone", "Delay Mix", "Mod Rate",
      "Mod Depth", "Decay", "Pre Delay", "Reverb Tone", "Reverb Mix",
      "Ducking", "Level"],
     [sw("Routing", "Serial", "Parallel")], []),
    (0x35, "Arpeggiator", "synthesis",
     "Plays the held notes as a rhythmic pattern of octaves and intervals.",
     ["Rate", "Gate", "Mix", "Level"], [sw("Sync", "Free", "Tap")],
     [("Pattern", PATTERNS16)]),
    (0x36, "Sound Freeze", "synthesis",
     "Holds the sound of a chord or note indefinitely as a pad.",
     ["Fade In", "Fade Out", "Mix"], [sw("Latch", "Momentary", "Latching")], []),
    (0x37, "Harmonic Tremolo", "modulation",
     "A tremolo that swaps the level of the lows and highs against each other.",
     ["Rate", "Depth", "Crossover", "Level"], [], []),
    (0x38, "Auto-Pan", "modulation",
     "Moves the sound between left and right.",
     ["Rate", "Width", "Level"], [],
     [("Wave", ["Sine", "Triangle", "Square", "Random"])]),
    (0x39, "Wah-Wah", "filter",
     "A wah filter swept by a pot or an assigned expression control.",
     ["Position", "Q", "Range Low", "Range High", "Level"],
     [sw("Voice", "Vintage", "Modern")], []),
    (0x3A, "Phaser + Tremolo", "modulation",
     "A phaser and a tremolo in series, in either order.",
     ["Phase Rate", "Phase Depth", "Trem Rate", "Trem Depth", "Level"],
     [sw("Order", "Phase 1st", "Trem 1st")], []),
]

CATEGORIES = ["gain", "modulation", "synthesis", "filter", "dynamic",
              "impulse_response", "other"]

# the category lists, by catalogue number, in list order.
CATEGORY_TABLE = {
    "gain": [0x1, 0x2, 0x3, 0x5, 0x7, 0xD, 0xE, 0x12, 0x15, 0x16, 0x17, 0x1A, 0x1C],
    "modulation": [0x8, 0xB, 0xF, 0x19, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x28,
                   0x2E, 0x2F, 0x37, 0x38, 0x3A],
    "synthesis": [0x6, 0x9, 0xA, 0x13, 0x14, 0x22, 0x25, 0x2C, 0x2D, 0x30, 0x35, 0x36],
    "filter": [0x4, 0x11, 0x18, 0x39],
    "dynamic": [0xC, 0x33],
    "impulse_response": [0x27, 0x29, 0x2A, 0x2B],
    "other": [0x10, 0x1B, 0x24, 0x26, 0x31, 0x32, 0x34],
}

# splice regions (N samples, head H, tail T in hex characters).
IR_REGIONS = {
    0x27: (882, 460, 7517),
    0x29: (703, 724, 6349),
    0x2A: (703, 740, 6365),
    0x2B: (912, 460, 7757),
}
# Word (index from 0) of the region that holds FF800347 besides word 0.
IR_MARK_WORD = {0x27: 881, 0x2B: 881}

# Program image sizes that must occur.
FIXED_SIZES = {0x01: 1280, 0x13: 9472, 0x27: 4864, 0x29: 4096, 0x2A: 4608, 0x2B: 5120}
SHORT_IMAGE = 0x1D            # states 2176 bytes while holding 2048
SHORT_IMAGE_SIZE, SHORT_IMAGE_STATED = 2048, 2176

# Effects whose first declared parameter lives at pedal address 0000
# (0000 is also the address of a declared parameter in 15 effects).
ZERO_ADDRESS_EFFECTS = [0x02, 0x05, 0x09, 0x0C, 0x10, 0x14, 0x19, 0x1E, 0x21,
                        0x24, 0x2E, 0x30, 0x33, 0x36, 0x39]

# Control layouts with a line end after their last line (two of them).
FINAL_LINE_END = [0x0C, 0x24]

STYLES = [
    ("252525", "CB0809"), ("252525", "CB8808"), ("272727", "66F8E3"),
    ("252525", "0AA1F5"), ("505050", "F69E2D"), ("505050", "F4BB40"),
    ("F0F0F0", "3DC9ED"), (None, None),
]

GENERATED_FOLDERS = ["catalogue", "programs", "layouts", "info", "info_pages",
                     "firmware", "styles"]

FIRMWARE = [("firmware_4", 4, 24296), ("firmware_5", 5, 27164)]


def resource_name(display):
    """EffectResourceName, lower-cased as the lookup does."""
    return (display.replace(" ", "_").replace("-", "_").replace("+", "plus")
            .replace("X", "mult").lower())


def hexkey(i):
    return "%X" % i


# ---------------------------------------------------------------------------
# Writers
# ---------------------------------------------------------------------------

class Out:
    def __init__(self, root):
        self.root = root
        self.qrc = []           # (alias, relative path)

    def write(self, rel, data, alias=None):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(data, str):
            data = data.encode("ascii")
        with open(path, "wb") as f:
            f.write(data)
        if alias is not None:
            self.qrc.append((alias, rel))


def layout_lines(e):
    num, _, _, _, pots, switches, selectors = e
    lines = list(pots)
    lines += ["%s:%s:%s" % s for s in switches]
    lines += [name + "".join(";" + o for o in opts) for name, opts in selectors]
    if num == 0x16:
        counts = "720"      # one pot more than there are pot lines
    else:
        counts = "%X%X%X" % (len(pots), len(switches), len(selectors))
    return [counts] + lines


def control_count(e):
    num, _, _, _, pots, switches, selectors = e
    if num == 0x16:
        return 9
    return len(pots) + len(switches) + len(selectors)


def uses_crlf(num):
    # 30 of the 58 layouts use CR LF, 28 LF alone.
    return (num * 7) % 58 < 30


def layout_text(e):
    num = e[0]
    eol = "\r\n" if uses_crlf(num) else "\n"
    text = eol.join(layout_lines(e))
    if num in FINAL_LINE_END:
        text += eol
    return text


def image_size(num):
    if num in FIXED_SIZES:
        return FIXED_SIZES[num]
    if num == SHORT_IMAGE:
        return SHORT_IMAGE_SIZE
    return 1280 + ((num * 1237) % 2049) * 4      # 1280 .. 9472, multiples of 4


def addresses(e):
    num = e[0]
    n = control_count(e)
    out = []
    for k in range(24):
        addr = 0x0100 + ((num * 29 + k * 11) % 0x300) * 4
        if k >= n or (num == 0x16 and k >= 8):
            addr = 0
        elif k == 0 and num in ZERO_ADDRESS_EFFECTS:
            addr = 0
        out.append(addr)
    return out


def program_image(e):
    num, _, _, _, pots, switches, selectors = e
    size = image_size(num)
    img = bytearray(size)
    stated = SHORT_IMAGE_STATED if num == SHORT_IMAGE else size
    img[0:3] = stated.to_bytes(3, "big")
    addr = addresses(e)
    for k in range(16):
        img[3 + 2 * k:5 + 2 * k] = addr[k].to_bytes(2, "big")
    for j in range(8):
        img[49 + 2 * j:51 + 2 * j] = addr[16 + j].to_bytes(2, "big")
    # Bytes 35-48: header data of the stand-in program: a tag, the format
    # version, the catalogue number and the declared counts.
    header = b"KV" + bytes([1, num, 7 if num == 0x16 else len(pots),
                            len(switches), len(selectors)])
    img[35:35 + len(header)] = header
    if num in IR_REGIONS:
        n, h, t = IR_REGIONS[num]
        assert t - h - 1 == 8 * n and h % 2 == 0
        start = h // 2
        assert 2 * size > t      # room for a tail after the region
        words = [0] * n
        words[0] = 0xFF800000
        if num in IR_MARK_WORD:
            words[IR_MARK_WORD[num]] = 0xFF800347
        img[start:start + 4 * n] = b"".join(w.to_bytes(4, "big") for w in words)
    return img.hex().upper()


def control_items_html(e):
    num, _, _, _, pots, switches, selectors = e
    items = ["<li><b>%s</b>: pot</li>" % html.escape(p) for p in pots]
    items += ["<li><b>%s</b>: switch, %s / %s</li>"
              % tuple(html.escape(x) for x in s) for s in switches]
    items += ["<li><b>%s</b>: selector, %s</li>"
              % (html.escape(name), ", ".join(html.escape(o) for o in opts))
              for name, opts in selectors]
    return "\n".join(items)


def info_html(e):
    num, display, category, desc = e[0], e[1], e[2], e[3]
    return """<!DOCTYPE html>
<html>
<head>
<meta charset="us-ascii">
<title>{name}</title>
</head>
<body>
<h2>{name}</h2>
<p>{desc}</p>
<p>Catalogue number 0x{key}, category {cat}.</p>
<h3>Controls</h3>
<ul>
{items}
</ul>
<p><i>This is a stand-in page carried with the editor in place of the maker's
information page; it describes the stand-in effect, not the maker's program.</i></p>
</body>
</html>
""".format(name=html.escape(display), desc=html.escape(desc), key=hexkey(num),
           cat=CATEGORY_DISPLAY[category], items=control_items_html(e))


CATEGORY_DISPLAY = {
    "gain": "Gain", "modulation": "Modulation", "synthesis": "Synthesis",
    "filter": "Filter", "dynamic": "Dynamic",
    "impulse_response": "Impulse Response", "other": "Other",
}


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(rgb[i:i + 2], 16) for i in (0, 2, 4))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def text_on(rgb):
    """Near-black or white, whichever reads better on the colour rgb."""
    lum = luminance(rgb)
    dark, light = luminance("101010"), 1.0
    return "#101010" if (lum + 0.05) / (dark + 0.05) >= (light + 0.05) / (lum + 0.05) \
        else "#FFFFFF"


def halfway(a, b):
    """The colour halfway between the colours #a and #b."""
    return "#%02X%02X%02X" % tuple((int(a[1 + i:3 + i], 16) + int(b[1 + i:3 + i], 16)) // 2
                                   for i in (0, 2, 4))


def style_sheet(n):
    bg, accent = STYLES[n]
    if bg is None:
        back, fore, panel, border, acc = ("transparent", "#101010", "transparent",
                                          "#808080", "#3399FF")
        acc_grad = acc
        dim, muted = "#C0C0C0", "#808080"
        header = "/* style_7: the transparent style (stand-in) */"
    else:
        dark = int(bg[:2], 16) < 0x80
        back = "#" + bg
        fore = "#E8E8E8" if dark else "#1A1A1A"
        shade = (lambda c: min(255, c + 0x18)) if dark else (lambda c: max(0, c - 0x18))
        panel = "#%02X%02X%02X" % tuple(shade(int(bg[i:i + 2], 16)) for i in (0, 2, 4))
        border = "#707070" if dark else "#A0A0A0"
        # What is disabled fades halfway: its outline towards the background,
        # its text towards the panel it stands on.
        dim, muted = halfway(border, back), halfway(fore, panel)
        acc = "#" + accent
        acc_grad = acc
        if n == 5:
            acc_grad = ("qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                        "stop:0 #F4BB40, stop:1 #674704)")
        header = "/* style_%d: background %s, accent %s (stand-in) */" % (
            n, back, "gold gradient #F4BB40 to #674704" if n == 5 else acc)
    on_accent = text_on(accent or "3399FF")
    # The keyboard's control is outlined in the text colour: the accent
    # already marks what is hovered, on or selected.
    focus = fore
    # A window is opaque on screen, where transparent shows black: under the
    # transparent style's dark text the windows keep the toolkit's colour.
    window = "" if bg is None else f"background-color: {back}; "
    # A pop-up is a window of its own: it keeps the toolkit's colour as well.
    popup = "" if bg is None else f"background-color: {panel}; "
    rules = f"""{header}
QWidget {{ {window}color: {fore}; }}
QLabel {{ background-color: transparent; color: {fore}; }}
QPushButton {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; border-radius: 3px; padding: 2px 4px; }}
QPushButton:hover {{ border-color: {acc}; }}
QPushButton:focus {{ border-color: {focus}; }}
QPushButton:pressed {{ background-color: {acc_grad}; color: {on_accent}; }}
QPushButton:disabled {{ color: {muted}; border-color: {dim}; }}
QListWidget {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; }}
QListWidget:focus {{ border-color: {focus}; }}
QListWidget::item:selected {{ background: {acc_grad}; color: {on_accent}; }}
QListWidget:disabled {{ color: {muted}; border-color: {dim}; }}
QComboBox {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; padding: 2px 6px; }}
QComboBox:focus {{ border-color: {focus}; }}
QComboBox:disabled {{ color: {muted}; border-color: {dim}; }}
QComboBox QAbstractItemView {{ {popup}color: {fore}; selection-background-color: {acc}; selection-color: {on_accent}; }}
QCheckBox {{ background-color: transparent; color: {fore}; }}
QCheckBox:disabled {{ color: {muted}; }}
QCheckBox::indicator {{ width: 12px; height: 12px; background-color: {panel}; border: 1px solid {border}; }}
QCheckBox::indicator:checked {{ background-color: {acc}; border: 1px solid {border}; }}
QCheckBox::indicator:focus {{ border-color: {focus}; }}
QCheckBox::indicator:disabled {{ border-color: {dim}; }}
QCheckBox::indicator:checked:disabled {{ background-color: {dim}; }}
QSlider {{ border: 1px solid transparent; }}
QSlider:focus {{ border-color: {focus}; }}
QSlider::groove:horizontal {{ background: {panel}; border: 1px solid {border}; height: 6px; border-radius: 3px; }}
QSlider::groove:horizontal:disabled {{ border-color: {dim}; }}
QSlider::sub-page:horizontal {{ background: {acc_grad}; border-radius: 3px; }}
QSlider::sub-page:horizontal:disabled {{ background: {dim}; }}
QSlider::handle:horizontal {{ background: {acc_grad}; border: 1px solid {border}; width: 12px; margin: -5px 0; border-radius: 6px; }}
QSlider::handle:horizontal:disabled {{ background: {dim}; border-color: {dim}; }}
QMenuBar {{ background-color: {back}; color: {fore}; }}
QMenuBar::item:selected {{ background: {acc_grad}; color: {on_accent}; }}
QMenu {{ {popup}color: {fore}; border: 1px solid {border}; }}
QMenu::item:selected {{ background: {acc_grad}; color: {on_accent}; }}
QMenu::item:disabled {{ color: {muted}; }}
QPlainTextEdit {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; }}
QProgressBar {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; text-align: center; }}
QProgressBar::chunk {{ background: {acc_grad}; }}
QProgressBar:disabled {{ color: {muted}; border-color: {dim}; }}
QAbstractButton#switchstyle {{ background-color: {panel}; color: {fore}; border: 1px solid {border}; border-radius: 8px; }}
QAbstractButton#switchstyle:checked {{ background: {acc_grad}; color: {on_accent}; }}
QAbstractButton#switchstyle:focus {{ border-color: {focus}; }}
QAbstractButton#switchstyle:disabled {{ color: {muted}; border-color: {dim}; }}
"""
    return rules


def firmware_image(revision, size):
    """A raw flash image for 0x08000000 whose every handler idles."""
    base = 0x08000000
    vectors = 16 + 48                  # core exceptions and device interrupts
    reset = 0x100
    default = 0x104
    words = [0x20005000, base + reset + 1]
    for i in range(2, vectors):
        reserved = i in (7, 8, 9, 10, 13)
        words.append(0 if reserved else base + default + 1)
    img = bytearray(b"\xFF" * size)
    img[0:4 * vectors] = struct.pack("<%dI" % vectors, *words)
    img[reset:reset + 4] = b"\xFE\xE7\x00\xBF"      # b . ; nop
    img[default:default + 4] = b"\xFE\xE7\x00\xBF"  # b . ; nop
    ident = ("KALVEN Vireo stand-in firmware, hardware revision %d. "
             "It only idles.\0" % revision).encode("ascii")
    img[0x110:0x110 + len(ident)] = ident
    img[0x180:0x184] = struct.pack("<I", revision)  # version word
    return bytes(img)


# ---------------------------------------------------------------------------

def check_catalogue():
    nums = [e[0] for e in EFFECTS]
    assert nums == list(range(1, 0x3B)), "catalogue numbers 1..3A in order"
    names = [e[1] for e in EFFECTS]
    assert len(set(names)) == 58
    keys = [resource_name(n) for n in names]
    assert len(set(keys)) == 58
    assert "1_band_parametric_eq" in keys and "6_band_graphic_eq" in keys
    for e in EFFECTS:
        assert CATEGORY_TABLE[e[2]].count(e[0]) == 1, e
    assert sorted(sum(CATEGORY_TABLE.values(), [])) == nums
    assert sum(1 for n in range(1, 59) if uses_crlf(n)) == 30


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    root = os.path.normpath(root)
    check_catalogue()
    # Start from empty folders so that nothing of an earlier run lingers.
    for sub in GENERATED_FOLDERS:
        folder = os.path.join(root, sub)
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
    out = Out(root)
    by_num = {e[0]: e for e in EFFECTS}

    lines = ["0:empty"] + ["%s:%s" % (hexkey(e[0]), e[1]) for e in EFFECTS]
    out.write("catalogue/effect_list", "\r\n".join(lines), "effect_list")
    for cat in CATEGORIES:
        text = "\r\n".join(by_num[n][1] for n in CATEGORY_TABLE[cat])
        out.write("catalogue/" + cat, text, cat)

    for e in EFFECTS:
        key = resource_name(e[1])
        out.write("programs/" + key, program_image(e), key)
    for e in EFFECTS:
        key = resource_name(e[1]) + "_ctrls"
        out.write("layouts/" + key, layout_text(e), key)
    for e in EFFECTS:
        key = resource_name(e[1]) + "_info"
        page = info_html(e)
        out.write("info/" + key, page, key)
        out.write("info_pages/%s-info.html" % e[1], page)

    for name, revision, size in FIRMWARE:
        out.write("firmware/" + name, firmware_image(revision, size), name)
    for n in range(8):
        out.write("styles/style_%d" % n, style_sheet(n), "style_%d" % n)

    qrc = ["<!DOCTYPE RCC>", "<RCC version=\"1.0\">", "<qresource prefix=\"/res\">"]
    qrc += ["    <file alias=\"%s\">%s</file>" % (a, r) for a, r in out.qrc]
    qrc += ["</qresource>", "</RCC>", ""]
    out.write("resources.qrc", "\n".join(qrc))


if __name__ == "__main__":
    main()
