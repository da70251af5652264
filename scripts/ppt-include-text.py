#!/usr/bin/env python3
"""An independent reading of a PowerPoint 97-2003 file (.ppt/.pps/.pot), with
the standard library only, of what `--include all` takes: per slide, the
top-level shapes with a text frame, the members of groups, the cells of tables
and the body placeholders of the notes page. One line per text:

    SLIDE.SHAPE[ g/PATH| tROW,COLUMN| n][ ph=ROLE][ hidden] TEXT

with CR, LF and VT shown as \\r, \\n, \\v. ROLE is the placeholder role of a
top-level shape (title, subtitle, body or other, from its PlaceholderAtom);
"hidden" marks the texts of a slide hidden in the show. Used to check the program's reader
against the corpus (tests/corpus). Date fields read as 1/2/2024.

    scripts/ppt-include-text.py FILE.ppt
"""
import struct
import sys

TODAY = '1/2/2024'


def streams(data):
    """The streams of a compound file, by name (the first of each name)."""
    size = 1 << struct.unpack_from('<H', data, 0x1E)[0]
    sector = lambda i: data[(i + 1) * size:(i + 2) * size]
    nfat = struct.unpack_from('<I', data, 0x2C)[0]
    fat_sectors = list(struct.unpack_from('<109I', data, 0x4C))
    difat = struct.unpack_from('<I', data, 0x44)[0]
    while difat < 0xFFFFFFFA and len(fat_sectors) < nfat + 109:
        more = struct.unpack('<%dI' % (size // 4), sector(difat))
        fat_sectors += more[:-1]
        difat = more[-1]
    fat = []
    for s in fat_sectors[:nfat]:
        fat += struct.unpack('<%dI' % (size // 4), sector(s))

    def chain(start):
        out, seen = [], set()
        while start < 0xFFFFFFFA and start not in seen:
            seen.add(start)
            out.append(sector(start))
            start = fat[start]
        return b''.join(out)

    directory = chain(struct.unpack_from('<I', data, 0x30)[0])
    cutoff = struct.unpack_from('<I', data, 0x38)[0]
    minifat_bytes = chain(struct.unpack_from('<I', data, 0x3C)[0])
    minifat = struct.unpack('<%dI' % (len(minifat_bytes) // 4), minifat_bytes)
    entries = [directory[i:i + 128] for i in range(0, len(directory) - 127, 128)]
    mini = chain(struct.unpack_from('<I', entries[0], 0x74)[0])
    out = {}
    for e in entries:
        if e[0x42] != 2:
            continue
        name = e[:max(0, struct.unpack_from('<H', e, 0x40)[0] - 2)].decode('utf-16-le', 'replace')
        start, length = struct.unpack_from('<II', e, 0x74)
        if length >= cutoff:
            body = chain(start)[:length]
        else:
            parts, seen = [], set()
            while start < 0xFFFFFFFA and start not in seen and start < len(minifat):
                seen.add(start)
                parts.append(mini[start * 64:(start + 1) * 64])
                start = minifat[start]
            body = b''.join(parts)[:length]
        out.setdefault(name, body)
    return out


class Rec:
    def __init__(self, d, off):
        vi, self.type, self.len = struct.unpack_from('<HHI', d, off)
        self.inst = vi >> 4
        self.off = off
        self.body = off + 8
        self.end = off + 8 + self.len
        self.d = d

    def kids(self):
        off = self.body
        while self.end - off >= 8:
            r = Rec(self.d, off)
            if r.end > self.end:
                raise ValueError('record overruns its parent at %d' % off)
            yield r
            off = r.end

    def first(self, t):
        return next((k for k in self.kids() if k.type == t), None)

    def raw(self):
        return self.d[self.body:self.end]


def texts_in(records):
    """Text items (text, fields) from a run of text atoms."""
    items = []
    for r in records:
        if r.type == 0x0F9F:
            items.append(['', []])
        elif r.type in (0x0FA0, 0x0FA8):
            if not items:
                items.append(['', []])
            raw = r.raw()
            items[-1][0] = raw[:len(raw) // 2 * 2].decode('utf-16-le', 'surrogatepass') \
                if r.type == 0x0FA0 else raw.decode('latin-1')
        elif r.type in (0x0FD8, 0x0FF7, 0x0FF8, 0x1015) and items and r.len >= 4:
            items[-1][1].append((struct.unpack_from('<I', r.d, r.body)[0], r.type))
    return items


def resolve(item, number):
    text, fields = item
    chars = list(text)
    for pos, kind in sorted(fields, reverse=True):
        if pos < len(chars):
            chars[pos] = str(number) if kind == 0x0FD8 else TODAY
    return ''.join(chars)


# PlaceholderAtom types: title, centred title and vertical title; subtitle;
# body, vertical body, object and vertical object. 0 is no placeholder.
TITLES = {0x0D, 0x0F, 0x11}
SUBTITLES = {0x10}
BODIES = {0x0E, 0x12, 0x13, 0x19}


def role(ph):
    if not ph:
        return ''
    if ph in TITLES:
        return ' ph=title'
    if ph in SUBTITLES:
        return ' ph=subtitle'
    return ' ph=body' if ph in BODIES else ' ph=other'


def has_text_frame(t, flags):
    if t == 20:
        return True
    connector = flags & 0x100 or 32 <= t <= 40
    wordart = 24 <= t <= 31 or 136 <= t <= 175
    return not (connector or t in (75, 201) or flags & 0x10 or wordart)


def shape_info(sp):
    info = {'type': 0, 'flags': 0, 'box': None, 'pos': None, 'child': None, 'ph': None}
    for r in sp.kids():
        if r.type == 0xF00A:
            info['type'] = r.inst
            if r.len >= 8:
                info['flags'] = struct.unpack_from('<I', r.d, r.body + 4)[0]
        elif r.type == 0xF00D and info['box'] is None:
            info['box'] = r
        elif r.type == 0xF00F and r.len >= 16 and info['child'] is None:
            left, top = struct.unpack_from('<ii', r.d, r.body)
            info['child'] = (top, left)
        elif r.type == 0xF010 and r.len >= 8 and info['pos'] is None:
            info['pos'] = struct.unpack_from('<ii' if r.len >= 16 else '<hh', r.d, r.body)
        elif r.type == 0xF011:
            try:
                for a in r.kids():
                    if a.type == 0x0BC3 and a.len >= 8:
                        info['ph'] = r.d[a.body + 4]
                        break
            except ValueError:
                pass
    info['anchor'] = info['child'] or info['pos']
    return info


def text_of(info, outline, number):
    if info['box'] is None:
        return ''
    kids = list(info['box'].kids())
    for k in kids:
        if k.type == 0x0F9E and k.len >= 4:
            return resolve(outline[struct.unpack_from('<I', k.d, k.body)[0]], number)
    items = texts_in(kids)
    return resolve(items[0], number) if items else ''


def is_table(group):
    own = next(iter(group.kids()), None)
    if own is None or own.type != 0xF004:
        return False
    for r in own.kids():
        if r.type in (0xF00B, 0xF122):
            for i in range(r.inst):
                pid, value = struct.unpack_from('<HI', r.d, r.body + 6 * i)
                if pid & 0x3FFF == 0x039F and not pid & 0xC000:
                    return bool(value & 1)
    return False


def members(group):
    return [k for k in list(group.kids())[1:] if k.type in (0xF003, 0xF004)]


def shape_lines(rec, where, path, outline, number, out, hidden=''):
    """The lines of one shape; `hidden` marks a hidden slide's."""
    if rec.type == 0xF003:
        if is_table(rec):
            marks = ('' if path else role(shape_info(next(rec.kids()))['ph'])) + hidden
            cells = []
            for m in members(rec):
                if m.type != 0xF004:
                    continue
                info = shape_info(m)
                if has_text_frame(info['type'], info['flags']) and info['type'] != 20:
                    cells.append((info['anchor'], text_of(info, outline, number)))
            rows = sorted({a[0] for a, _ in cells})
            cols = sorted({a[1] for a, _ in cells})
            placed = [(rows.index(a[0]) + 1, cols.index(a[1]) + 1, t) for a, t in cells]
            for row, col, t in sorted(placed, key=lambda c: (c[0], c[1])):
                out.append('%s t%d,%d%s %s' % (where, row, col, marks, t))
        else:
            for i, m in enumerate(members(rec), 1):
                shape_lines(m, where, path + [i], outline, number, out, hidden)
        return
    info = shape_info(rec)
    if has_text_frame(info['type'], info['flags']):
        text = text_of(info, outline, number)
        if path:
            out.append('%s g/%s%s %s' % (where, '/'.join(map(str, path)), hidden, text))
        else:
            out.append('%s%s%s %s' % (where, role(info['ph']), hidden, text))


def shape_group(sheet):
    drawing = sheet.first(0x040C)
    dg = drawing and drawing.first(0xF002)
    return dg and dg.first(0xF003)


def read(path):
    s = streams(open(path, 'rb').read())
    d, user = s['PowerPoint Document'], s['Current User']
    edit = struct.unpack_from('<I', user, 16)[0]
    chain, seen = [], set()
    while edit:
        if edit in seen:
            # An edit that points to itself or a newer one: go on with the
            # last edit record stored before every edit seen so far.
            edit, at, limit = 0, 0, min(seen)
            while at < limit and len(d) - at >= 8:
                r = Rec(d, at)
                if r.type == 0x0FF5 and r.len in (0x1C, 0x20):
                    edit = at
                at = r.end
            if not edit or edit in seen:
                raise ValueError('the edit chain loops')
        seen.add(edit)
        r = Rec(d, edit)
        chain.append(r)
        edit = struct.unpack_from('<I', d, r.body + 8)[0]
    persist = {}
    for r in reversed(chain):  # oldest first, newest wins
        pd = Rec(d, struct.unpack_from('<I', d, r.body + 12)[0])
        at = pd.body
        while pd.end - at >= 4:
            head = struct.unpack_from('<I', d, at)[0]
            at += 4
            for i in range(head >> 20):
                persist[(head & 0xFFFFF) + i] = struct.unpack_from('<I', d, at)[0]
                at += 4
    document = Rec(d, persist[struct.unpack_from('<I', d, chain[0].body + 16)[0]])
    first_number = 1
    lists = {}
    for r in document.kids():
        if r.type == 0x03E9 and r.len >= 34:
            first_number = struct.unpack_from('<H', d, r.body + 32)[0]
        if r.type == 0x0FF0 and r.inst not in lists:
            entries = []
            for k in r.kids():
                if k.type == 0x03F3:
                    entries.append([k, []])
                elif entries:
                    entries[-1][1].append(k)
            lists[r.inst] = entries
    notes = {}
    for atom, records in lists.get(2, []):
        ref, _, _, notes_id = struct.unpack_from('<IIII', d, atom.body)
        notes[notes_id] = (ref, texts_in(records))
    out = []
    for s_index, (atom, records) in enumerate(lists.get(0, []), 1):
        number = first_number + s_index - 1
        slide = Rec(d, persist[struct.unpack_from('<I', d, atom.body)[0]])
        outline = texts_in(records)
        show = slide.first(0x03F9)
        hidden = ' hidden' if show and show.len >= 12 and \
            struct.unpack_from('<H', d, show.body + 10)[0] & 0x0004 else ''
        group = shape_group(slide)
        if group is not None:
            for i, m in enumerate(members(group), 1):
                # A table's cells stand at the table's place, like a shape's text.
                nested = m.type == 0xF003 and not is_table(m)
                shape_lines(m, '%d.%d' % (s_index, i), [i] if nested else [],
                            outline, number, out, hidden)
        slide_atom = slide.first(0x03EF)
        notes_id = struct.unpack_from('<I', d, slide_atom.body + 16)[0] if slide_atom else 0
        if not notes_id:
            continue
        ref, notes_outline = notes[notes_id]
        group = shape_group(Rec(d, persist[ref]))
        if group is None:
            continue
        for i, m in enumerate(members(group), 1):
            if m.type != 0xF004:
                continue
            info = shape_info(m)
            if info['ph'] == 0x0C and has_text_frame(info['type'], info['flags']):
                out.append('%d.%d n%s %s' % (s_index, i, hidden,
                                               text_of(info, notes_outline, number)))
    return out


if __name__ == '__main__':
    for line in read(sys.argv[1]):
        print(line.replace('\r', '\\r').replace('\n', '\\n').replace('\x0b', '\\v'))
