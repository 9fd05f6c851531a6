#!/usr/bin/env python3
"""Writes the new-order chime: a short two-tone "ding-dong" as 44.1 kHz 16-bit mono WAV.

Two bell-like tones (E6 then C6), each a sine with a quieter octave partial, a 6 ms soft attack
and an exponential decay, the second starting 0.28 s after the first. The peak is scaled to
-3 dBFS. The output is fully determined by the numbers below, so running it again gives the same
file byte for byte.

    python3 scripts/assets/make_chime.py assets/sounds/new_order.wav
"""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.70  # seconds
ATTACK = 0.006  # seconds
FADE_OUT = 0.04  # seconds at the very end, so the file ends in silence
PEAK = 10 ** (-3 / 20)  # -3 dBFS

# (start in seconds, frequency in Hz, loudness, decay time constant in seconds)
TONES = [
    (0.00, 1318.51, 1.00, 0.16),
    (0.28, 1046.50, 1.00, 0.20),
]


def tone_at(t, start, freq, gain, tau):
    dt = t - start
    if dt < 0:
        return 0.0
    envelope = math.exp(-dt / tau)
    if dt < ATTACK:
        envelope *= 0.5 - 0.5 * math.cos(math.pi * dt / ATTACK)
    partials = math.sin(2 * math.pi * freq * dt) + 0.25 * math.sin(2 * math.pi * 2 * freq * dt)
    return gain * envelope * partials


def main(path):
    count = int(RATE * LENGTH)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(tone_at(t, *tone) for tone in TONES)
        left = LENGTH - t
        if left < FADE_OUT:
            value *= left / FADE_OUT
        samples.append(value)
    scale = PEAK / max(abs(s) for s in samples)
    frames = b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "new_order.wav")
