"""What the program should make of a page of the site, worked out here on its
own: the first quote cut out with the four marker cuts and decoded with the
twenty ordered replacements, then the texts the balloon and the clipboard get.

Quotes are Windows-1251 bytes, as inside the program; line breaks in them are
lone carriage returns.
"""

QUOTE_START = b'<div class="q">'
DIV_END = b"</div>"
DIV_START = b"<div>"

# In this order; each runs over the whole text before the next.
REPLACEMENTS = [
    (b"<br>", b"\r"),
    (b"<br />", b"\r"),
    (b"&quot;", b'"'),
    (b"&lt;", b"<"),
    (b"&gt;", b">"),
    (b"&amp;", b"&"),
    (b"&curren;", b"\xa4"),
    (b"&brvbar;", b"\xa6"),
    (b"&sect;", b"\xa7"),
    (b"&copy;", b"\xa9"),
    (b"&ordf;", b"?"),
    (b"&laquo;", b"\xab"),
    (b"&reg;", b"\xae"),
    (b"&deg;", b"\xb0"),
    (b"&plusmn;", b"\xb1"),
    (b"&micro;", b"\xb5"),
    (b"&para;", b"\xb6"),
    (b"&middot;", b"\xb7"),
    (b"&sup1;", b"?"),
    (b"&euro;", b"\x88"),
]

BALLOON_TEXT_LENGTH = 255


def _find(text, marker):
    """1-based position of the first occurrence, 0 when there is none."""
    return text.find(marker) + 1 if text and marker else 0


def _remove(text, position, count):
    """Removes count bytes from the 1-based position; out-of-range does nothing."""
    if position < 1 or position > len(text) or count <= 0:
        return text
    return text[: position - 1] + text[position - 1 + count :]


def extract_quote(page):
    s = page
    s = _remove(s, 1, _find(s, QUOTE_START))
    s = _remove(s, 6, _find(s, DIV_END))
    s = _remove(s, _find(s, DIV_END), len(s))
    return _remove(s, 1, _find(s, DIV_START) + 4)


def decode_markup(body):
    for search, replacement in REPLACEMENTS:
        # One at a time from the start, so that what a replacement forms with
        # its neighbours is replaced too.
        while search in body:
            body = body.replace(search, replacement, 1)
    return body


def quote_of_page(page):
    return decode_markup(extract_quote(page))


def clipboard_text(quote):
    """The clipboard's text: a line feed after every carriage return, in Unicode."""
    return quote.replace(b"\r", b"\r\n").decode("cp1251")


def balloon_text(quote):
    """The balloon's text: Unicode, cut to what a balloon holds, line feeds."""
    text = quote.decode("cp1251")[:BALLOON_TEXT_LENGTH]
    return text.replace("\r\n", "\n").replace("\r", "\n")
