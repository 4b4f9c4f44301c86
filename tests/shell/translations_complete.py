#!/usr/bin/env python3
"""Every text of the message table and every plain tr("...") text of the
code has a finished translation in each translation source.

A text that lupdate does not see (for instance a QT_TRANSLATE_NOOP inside a
call lupdate takes for a tr of its own) never reaches the source and shows
in English in every language; this finds it as well as a text that was
seen but left unfinished.

Usage: translations_complete.py SOURCE_FOLDER
"""
import glob
import html
import os
import re
import sys

top = sys.argv[1]

C_STRING = r'"(?:[^"\\\n]|\\.)*"'
# One literal, or adjacent literals that C joins into one.
JOINED = rf'((?:{C_STRING}\s*)+)'
PATTERNS = [
    re.compile(rf'QT_TRANSLATE_NOOP3?\(\s*"[^"]*"\s*,\s*{JOINED}'),
    re.compile(rf'(?<![\w:])tr\(\s*{JOINED}\s*[,)]'),
]
ESCAPES = {'n': '\n', 'r': '\r', 't': '\t', '"': '"', '\\': '\\', "'": "'"}


def c_text(joined):
    parts = re.findall(C_STRING, joined)
    text = ''.join(p[1:-1] for p in parts)
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(0)), text)


def code_texts():
    texts = {}
    for folder in ('engine', 'shell', 'components'):
        for path in glob.glob(os.path.join(top, folder, '**', '*.cpp'), recursive=True):
            with open(path, encoding='utf-8') as f:
                code = f.read()
            for pattern in PATTERNS:
                for m in pattern.finditer(code):
                    text = c_text(m.group(1))
                    if text.strip():
                        texts.setdefault(text, os.path.relpath(path, top))
    return texts


def ts_text(xml):
    xml = re.sub(r'<byte value="x([0-9a-fA-F]+)"/>', lambda m: chr(int(m.group(1), 16)), xml)
    return html.unescape(xml)


def finished(ts_path):
    with open(ts_path, encoding='utf-8') as f:
        ts = f.read()
    done = set()
    for message in re.findall(r'<message[^>]*>(.*?)</message>', ts, re.S):
        source = re.search(r'<source>(.*?)</source>', message, re.S)
        translation = re.search(r'<translation([^>]*)>(.*?)</translation>', message, re.S)
        if source and translation and 'unfinished' not in translation.group(1) and translation.group(2).strip():
            done.add(ts_text(source.group(1)))
    return done


texts = code_texts()
if not texts:
    sys.exit('no texts found in the code: the patterns no longer match it')
failed = False
for ts_path in sorted(glob.glob(os.path.join(top, 'resources', 'va_*.ts'))):
    done = finished(ts_path)
    for text, where in sorted(texts.items(), key=lambda item: item[1]):
        if text not in done:
            failed = True
            print(f'{os.path.basename(ts_path)}: no translation of {text!r} ({where})')
sys.exit(1 if failed else 0)
