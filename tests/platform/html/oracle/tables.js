// The page reader's tables as a browser's parser builds the page: parse5 (the WHATWG
// tokenizer and tree builder, scripts off, so that <noscript> content is markup) makes the
// tree, and the walk below reads its tables, rows, cells, caption and title by the page
// reader's own rules (see src/platform/html/HtmlDatabase.h and TableReader.cpp): the same
// elements are blocks, the same cells are links, the same white space is one blank. Only the
// tree can differ between the two.
//
// Where Debian's parse5 7.1 departs from the WHATWG rules, the mend... functions below put it
// right through its parser's and tokenizer's own methods, each fault where it arises; a later
// parse5 that changes those methods makes every page fail to read here (loudly, not silently).
//
// Input: one page a line on stdin, each a JSON string. Output, for each page in turn:
//   P                       the page starts
//   I<tab>title
//   T<tab>caption           a table, in the order of the start tags
//   H<tab>cell<tab>cell...  its heading row (absent when the table has no rows)
//   R<tab>cell<tab>cell...  each further row
//   E                       the page ends
// Texts are escaped: "\\" for a backslash, "\t", "\n" and "\r" for those characters.
// The first line written, before any page, is "ready", or "no-parse5" and why.
'use strict';

const path = require('path');
const readline = require('readline');

// Debian's parse5 lives in Debian's own module folder, which a node from elsewhere does not
// search: the folder is taken from the package's file list.
function loadParse5() {
  try {
    return require('parse5');
  } catch (first) {
    const folders = ['/usr/share/nodejs', '/usr/lib/nodejs'];
    try {
      const files = require('child_process')
        .execFileSync('dpkg', ['-L', 'node-parse5'], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']})
        .split('\n');
      for (const f of files)
        if (path.basename(f) === 'parse5' && require('fs').existsSync(path.join(f, 'package.json')))
          folders.unshift(path.dirname(f));
    } catch (e) {
      // no dpkg: the usual folders only
    }
    process.env.NODE_PATH = [...folders, process.env.NODE_PATH || ''].filter(Boolean).join(path.delimiter);
    require('module').Module._initPaths();
    try {
      return require('parse5');
    } catch (e) {
      return null;
    }
  }
}

// parse5 7.1 reads a noframes start tag in the body as an ordinary element (its issue 972,
// mended in a later release); a browser reads what follows up to </noframes> as text, as it
// does in the head. Where the parser given has the fault, its insertion of a noframes element
// switches to text as the head's does, without first reopening the formatting elements (the
// head's rules reopen none).
function mendNoframes(parse5) {
  const probe = parse5.parse('<body><noframes><b>x</b></noframes>');
  const body = probe.childNodes[0].childNodes[1];
  if (!body.childNodes[0].childNodes.some((c) => c.tagName === 'b')) return;
  const P = parse5.Parser.prototype;
  const insert = P._insertElement, switchToText = P._switchToTextParsing;
  P._switchToTextParsing = function(token, state) {
    const was = this.switchingToText;
    this.switchingToText = true;
    try {
      switchToText.call(this, token, state);
    } finally {
      this.switchingToText = was;
    }
  };
  P._insertElement = function(token, ns) {
    if (token.tagID === parse5.html.TAG_ID.NOFRAMES && ns === parse5.html.NS.HTML && !this.switchingToText)
      this._switchToTextParsing(token, parse5.TokenizerMode.RAWTEXT);
    else
      insert.call(this, token, ns);
  };
  // The modes that hand the start tag to the body's rules read it as the head's rules do here,
  // before those would reopen anything (in a table's modes, fostered out of the table).
  const mode = (page) => {
    const probe = new parse5.Parser();
    probe.tokenizer.write(page, false);
    return probe.insertionMode;
  };
  const inBody = new Set([mode('<p>'), mode('<table><td>'), mode('<table><caption>')]);
  const inTable = new Set([mode('<table>'), mode('<table><tbody>'), mode('<table><tr>')]);
  const startTag = P._startTagOutsideForeignContent;
  P._startTagOutsideForeignContent = function(token) {
    const table = inTable.has(this.insertionMode);
    if (token.tagID !== parse5.html.TAG_ID.NOFRAMES || !(table || inBody.has(this.insertionMode)))
      return startTag.call(this, token);
    const foster = this.fosterParentingEnabled;
    this.fosterParentingEnabled = foster || table;
    try {
      this._switchToTextParsing(token, parse5.TokenizerMode.RAWTEXT);
    } finally {
      this.fosterParentingEnabled = foster;
    }
  };
}

// parse5 7.1 resets its insertion mode by the names of the open elements whatever their
// namespace, so that an svg <tr> or <colgroup> puts it in a table's modes; the HTML rules mean
// HTML elements there. Its reset is made to pass over the others.
function mendResetInsertionMode(parse5) {
  const P = parse5.Parser.prototype;
  const reset = P._resetInsertionMode;
  P._resetInsertionMode = function() {
    const open = this.openElements, hidden = [];
    for (let i = 0; i <= open.stackTop; ++i) {
      if (this.treeAdapter.getNamespaceURI(open.items[i]) !== parse5.html.NS.HTML) {
        hidden.push([i, open.tagIDs[i]]);
        open.tagIDs[i] = parse5.html.TAG_ID.UNKNOWN;
      }
    }
    try {
      reset.call(this);
    } finally {
      for (const [i, id] of hidden) open.tagIDs[i] = id;
    }
  };
}

// parse5 7.1 closes a row at </tbody>, </tfoot> or </thead> when that section or a row is in
// table scope; the HTML rules close it only when the section named is: the end tag of a
// section the row is not in is ignored.
function mendSectionEndInRow(parse5) {
  const probe = new parse5.Parser();
  probe.tokenizer.write('<table><tr>', false);
  const inRow = probe.insertionMode;
  const {TBODY, TFOOT, THEAD} = parse5.html.TAG_ID;
  const P = parse5.Parser.prototype;
  const endTag = P._endTagOutsideForeignContent;
  P._endTagOutsideForeignContent = function(token) {
    const section = token.tagID === TBODY || token.tagID === TFOOT || token.tagID === THEAD;
    if (section && this.insertionMode === inRow && !this.openElements.hasInTableScope(token.tagID)) return;
    endTag.call(this, token);
  };
}

// parse5 7.1 matches "any other end tag" in the body with an open element by its name alone,
// so that </mi> or </desc> closes svg's or math's element of that name (its pull request 1790);
// the HTML rules close only an HTML element of that name and stop at the first special element.
// In the modes that hand such an end tag to the body's rules, it is read by those rules here.
function mendOtherEndTagInBody(parse5) {
  const mode = (page) => {
    const probe = new parse5.Parser();
    probe.tokenizer.write(page, false);
    return probe.insertionMode;
  };
  const inBody = mode('<p>');
  const inTables = new Set(['<table>', '<table><caption>', '<table><tbody>', '<table><tr>', '<table><td>'].map(mode));
  const T = parse5.html.TAG_ID;
  // The end tags the body's rules name, and those the table modes keep to themselves.
  const named = new Set(['A', 'ADDRESS', 'APPLET', 'ARTICLE', 'ASIDE', 'B', 'BIG', 'BLOCKQUOTE', 'BODY', 'BR', 'BUTTON',
    'CENTER', 'CODE', 'DD', 'DETAILS', 'DIALOG', 'DIR', 'DIV', 'DL', 'DT', 'EM', 'FIELDSET', 'FIGCAPTION', 'FIGURE',
    'FONT', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HGROUP', 'HTML', 'I', 'LI', 'LISTING',
    'MAIN', 'MARQUEE', 'MENU', 'NAV', 'NOBR', 'OBJECT', 'OL', 'P', 'PRE', 'S', 'SCRIPT', 'SECTION', 'SMALL', 'STRIKE',
    'STRONG', 'SUMMARY', 'TEMPLATE', 'TT', 'U', 'UL'].map((n) => T[n]));
  const tableNamed = new Set(['TABLE', 'TBODY', 'TFOOT', 'THEAD', 'TR', 'TD', 'TH', 'CAPTION', 'COL', 'COLGROUP',
    'BODY', 'HTML', 'TEMPLATE'].map((n) => T[n]));
  const P = parse5.Parser.prototype;
  const endTag = P._endTagOutsideForeignContent;
  P._endTagOutsideForeignContent = function(token) {
    const other = !named.has(token.tagID) &&
      (this.insertionMode === inBody || (inTables.has(this.insertionMode) && !tableNamed.has(token.tagID)));
    if (!other) return endTag.call(this, token);
    const open = this.openElements;
    for (let i = open.stackTop; i > 0; --i) {
      const element = open.items[i];
      if (this.treeAdapter.getNamespaceURI(element) === parse5.html.NS.HTML &&
          this.treeAdapter.getTagName(element) === token.tagName) {
        open.generateImpliedEndTagsWithExclusion(open.tagIDs[i]);
        if (open.stackTop >= i) open.shortenToLength(i);
        return;
      }
      if (this._isSpecialElement(element, open.tagIDs[i])) return;
    }
  };
}

// parse5 7.1 looks for a tbody, thead or tfoot in table scope past a template, so that
// <caption> in a template's rows closes the template; table scope ends at a template.
function mendTableBodyScope(parse5) {
  const T = parse5.html.TAG_ID;
  const stack = Object.getPrototypeOf(new parse5.Parser().openElements);
  stack.hasTableBodyContextInTableScope = function() {
    for (let i = this.stackTop; i >= 0; --i) {
      if (this.treeAdapter.getNamespaceURI(this.items[i]) !== parse5.html.NS.HTML) continue;
      const id = this.tagIDs[i];
      if (id === T.TBODY || id === T.THEAD || id === T.TFOOT) return true;
      if (id === T.TABLE || id === T.TEMPLATE || id === T.HTML) return false;
    }
    return false;
  };
}

// parse5 7.1 drops an <hr> in a select; the HTML rules insert it there (after closing an
// option or optgroup), as browsers draw a line between the options.
function mendHrInSelect(parse5) {
  const mode = (page) => {
    const probe = new parse5.Parser();
    probe.tokenizer.write(page, false);
    return probe.insertionMode;
  };
  const inSelect = new Set([mode('<select>'), mode('<table><td><select>')]);
  const T = parse5.html.TAG_ID;
  const P = parse5.Parser.prototype;
  const startTag = P._startTagOutsideForeignContent;
  P._startTagOutsideForeignContent = function(token) {
    if (token.tagID !== T.HR || !inSelect.has(this.insertionMode)) return startTag.call(this, token);
    if (this.openElements.currentTagId === T.OPTION) this.openElements.pop();
    if (this.openElements.currentTagId === T.OPTGROUP) this.openElements.pop();
    this._appendElement(token, parse5.html.NS.HTML);
    token.ackSelfClosing = true;
  };
}

// parse5 7.1 reads <![CDATA[ at an svg or math integration point (foreignObject, desc, mi, ...)
// as a bogus comment; the HTML tokenizer opens a CDATA section wherever the adjusted current
// node is not an HTML element, integration points included (its text then goes where the
// insertion mode puts text). The text before it is handed to the tree first, as the standard's
// tokenizer hands each character at once: that text may reopen a formatting element, which
// is then the node that decides.
function mendCdataAtIntegrationPoints(parse5) {
  const P = parse5.Parser.prototype;
  const setModes = P._setContextModes;
  P._setContextModes = function(current, tid) {
    setModes.call(this, current, tid);
    this.tokenizer.cdataAllowed = this.currentNotInHTML;
  };
  const T = parse5.Tokenizer.prototype;
  const declaration = T._stateMarkupDeclarationOpen;
  T._stateMarkupDeclarationOpen = function(cp) {
    this._emitCurrentCharacterToken(null);
    const foreign = this.inForeignNode;
    this.inForeignNode = Boolean(this.cdataAllowed);
    try {
      declaration.call(this, cp);
    } finally {
      this.inForeignNode = foreign;
    }
  };
}

// parse5 7.1 counts a carriage return that a reference writes (&#13;) as no white space; it is
// ASCII white space, so that in a table it stays in the table rather than going before it.
function mendReferencedCarriageReturn(parse5) {
  const T = parse5.Tokenizer.prototype;
  const emit = T._emitCodePoint;
  T._emitCodePoint = function(cp) {
    if (cp === 0x0D) this._appendCharToCurrentCharacterToken(parse5.Token.TokenType.WHITESPACE_CHARACTER, '\r');
    else emit.call(this, cp);
  };
}

// The title elements in the order the page writes their start tags, kept on the document.
function noteTitlesAsWritten(parse5) {
  const P = parse5.Parser.prototype;
  const insert = P._insertElement;
  P._insertElement = function(token, ns) {
    insert.call(this, token, ns);
    if (token.tagID === parse5.html.TAG_ID.TITLE && ns === parse5.html.NS.HTML)
      (this.document.titlesAsWritten = this.document.titlesAsWritten || []).push(this.openElements.current);
  };
}

const HTML = 'http://www.w3.org/1999/xhtml';
const SVG = 'http://www.w3.org/2000/svg';
const MATHML = 'http://www.w3.org/1998/Math/MathML';
const XLINK = 'http://www.w3.org/1999/xlink';

// ---- cell text, as TextBuffer in PageText.h collects it --------------------------------------

// windows-1252 for U+0080 to U+009F; the five it leaves undefined keep their code.
const CP1252 = [0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
  0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178];

function isSpace(cp) {
  return cp === 0x20 || cp === 0x09 || cp === 0x0A || cp === 0x0D || cp === 0x0C || cp === 0x0B ||
    cp === 0xA0 || cp === 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp === 0x2028 || cp === 0x2029 ||
    cp === 0x202F || cp === 0x205F || cp === 0x3000;
}

class TextBuffer {
  constructor() {
    this.text = '';
    this.pending = false;
  }
  boundary() {
    this.pending = true;
  }
  append(s) {
    for (const ch of s) {
      const cp = ch.codePointAt(0);
      if (isSpace(cp)) {
        this.pending = true;
        continue;
      }
      this.put(cp >= 0x80 && cp <= 0x9F ? String.fromCodePoint(CP1252[cp - 0x80]) : ch);
    }
  }
  put(s) {
    if (this.pending) {
      if (this.text) this.text += ' ';
      this.pending = false;
    }
    this.text += s;
  }
  take() {
    const t = this.text;
    this.text = '';
    this.pending = false;
    return t;
  }
}

// An href as the reader keeps it: ASCII white space (vertical tab included) trimmed.
function trimAsciiSpace(s) {
  return s.replace(/^[ \t\n\r\f\v]+/, '').replace(/[ \t\n\r\f\v]+$/, '');
}

// ---- the elements, as the reader sorts them ---------------------------------------------------

const Tag = {Other: 0, Block: 1, Table: 2, Row: 3, Cell: 4, Caption: 5, Title: 6, Link: 7, Break: 8, Raw: 9,
  Foreign: 10, Plaintext: 11};

// Elements whose start and end separate words, as their own lines do in a browser.
const BLOCKS = new Set(['address', 'article', 'aside', 'blockquote', 'body', 'center', 'dd', 'details',
  'dialog', 'dir', 'div', 'dl', 'dt', 'fieldset', 'figcaption', 'figure', 'footer', 'form', 'frameset',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hgroup', 'hr', 'html', 'legend', 'li', 'listing', 'main',
  'menu', 'nav', 'noframes', 'ol', 'optgroup', 'option', 'p', 'pre', 'section', 'select', 'summary',
  'tbody', 'tfoot', 'thead', 'ul', 'xmp']);

const HTML_TAGS = {table: Tag.Table, tr: Tag.Row, td: Tag.Cell, th: Tag.Cell, caption: Tag.Caption,
  title: Tag.Title, a: Tag.Link, br: Tag.Break, script: Tag.Raw, style: Tag.Raw, plaintext: Tag.Plaintext};

// The namespace decides what an element is: a table, cell or title inside svg or math is
// theirs, and an HTML element in an integration point (foreignObject, desc, mi, ...) or after a
// breakout tag is the page's again. svg's own <a href> is a link too, as a browser follows it.
function tagOf(el) {
  const name = el.tagName;
  if (el.namespaceURI === HTML) {
    if (Object.prototype.hasOwnProperty.call(HTML_TAGS, name)) return HTML_TAGS[name];
    return BLOCKS.has(name) ? Tag.Block : Tag.Other;
  }
  if ((name === 'svg' && el.namespaceURI === SVG) || (name === 'math' && el.namespaceURI === MATHML))
    return Tag.Foreign;
  if (name === 'script' || name === 'style') return Tag.Raw;
  if (name === 'a' && el.namespaceURI === SVG) return Tag.Link;
  return Tag.Other;
}

// ---- the walk, as the reader's pass over the elements -----------------------------------------

class Reader {
  constructor(titleElement) {
    this.titleElement = titleElement;
    this.tables = [];  // {caption, headings: [], rows: [[]]}
    this.open = [];    // the tables being read, the innermost last
    this.title = new TextBuffer();
    this.inTitle = false;
    this.raw = 0;
    this.serial = 0;
  }

  sink() {
    if (this.inTitle) return this.title;
    if (this.open.length === 0) return null;
    const t = this.open[this.open.length - 1];
    if (t.cellOpen) return t.cell;
    if (t.captionOpen) return t.caption;
    return null;  // text between a table's cells belongs to none of them
  }
  boundary() {
    const s = this.sink();
    if (s) s.boundary();
  }
  text(s) {
    if (this.raw > 0 || !s) return;
    const b = this.sink();
    if (b) b.append(s);
  }

  endCell(t) {
    if (!t.haveHeadings) {
      t.row.push(t.cell.take());  // a heading is the cell's text alone
    } else if (t.cellLink) {
      t.row.push(t.cell.take() + '#' + t.href + '#');
    } else {
      t.row.push(t.cell.take());
    }
    t.cellOpen = false;
    t.cellLink = false;
    t.href = '';
  }
  endRow(t) {
    if (t.cellOpen) this.endCell(t);
    if (!t.rowOpen) return;
    t.rowOpen = false;
    if (t.row.length === 0) return;  // a row without cells is no row
    const table = this.tables[t.index];
    if (!t.haveHeadings) {
      table.headings = t.row;
      t.haveHeadings = true;
    } else {
      table.rows.push(t.row);
    }
    t.row = [];
  }

  // An element's start: what it opens, in the frame that its end gets back.
  start(el) {
    const f = {tag: tagOf(el), serial: 0};
    const top = this.open.length ? this.open[this.open.length - 1] : null;
    switch (f.tag) {
      case Tag.Table:
        this.open.push({index: this.tables.length, row: [], rowOpen: false, rowSerial: 0, cellOpen: false,
          cellSerial: 0, cell: new TextBuffer(), cellLink: false, href: '', captionOpen: false,
          captionSeen: false, caption: new TextBuffer(), haveHeadings: false});
        this.tables.push({caption: '', headings: [], rows: []});
        break;
      case Tag.Row:
        if (top) {
          this.endRow(top);
          top.rowOpen = true;
          f.serial = top.rowSerial = ++this.serial;
        }
        break;
      case Tag.Cell:
        if (top) {
          if (top.cellOpen) this.endCell(top);
          if (!top.rowOpen) {  // a cell outside any row starts a row of its own
            top.rowOpen = true;
            top.rowSerial = ++this.serial;
          }
          top.cellOpen = true;
          f.serial = top.cellSerial = ++this.serial;
        }
        break;
      case Tag.Caption:
        if (top && !top.cellOpen && !top.captionOpen && !top.captionSeen) {
          top.captionOpen = true;
          f.serial = 1;
        }
        break;
      case Tag.Title:
        if (el === this.titleElement) {
          this.inTitle = true;
          f.serial = 1;
        }
        break;
      case Tag.Link:  // (not inside svg's script or style, whose content is no part of the page)
        if (top && top.cellOpen && !top.cellLink && this.raw === 0) {
          const href = el.attrs.find((a) => a.name === 'href' && !a.namespace) ||
            el.attrs.find((a) => a.name === 'href' && a.namespace === XLINK);
          if (href) {
            top.cellLink = true;
            top.href = trimAsciiSpace(href.value);
          }
        }
        break;
    }
    this.edge(f.tag, +1);
    return f;
  }

  close(f) {
    const top = this.open.length ? this.open[this.open.length - 1] : null;
    switch (f.tag) {
      case Tag.Table:
        this.endRow(top);
        this.tables[top.index].caption = top.caption.take();
        this.open.pop();
        this.boundary();  // its end separates the words around it in an outer cell
        break;
      case Tag.Row:
        if (top && top.rowOpen && top.rowSerial === f.serial) this.endRow(top);
        break;
      case Tag.Cell:
        if (top && top.cellOpen && top.cellSerial === f.serial) this.endCell(top);
        break;
      case Tag.Caption:
        if (f.serial && top) {
          top.captionOpen = false;
          top.captionSeen = true;
        }
        break;
      case Tag.Title:
        if (f.serial) this.inTitle = false;
        break;
    }
    this.edge(f.tag, -1);
  }

  // What an element's start (step +1) and its end (-1) both do: separate words, or count the
  // elements around the text whose text is none.
  edge(tag, step) {
    if (tag === Tag.Raw) this.raw += step;
    else if (tag === Tag.Block || tag === Tag.Foreign || tag === Tag.Plaintext || (tag === Tag.Break && step > 0))
      this.boundary();
  }

}

// The page's nodes in document order, by a stack of its own: a page may nest deeper than node's
// own stack goes. `start` gives each element's frame, which `end` gets back. A template's
// content is a fragment of its own, no child of it: no part of the page. Comments and the
// document type hold nothing.
function walk(root, start, end, text) {
  const stack = [{node: root, next: 0, frame: null}];
  while (stack.length) {
    const top = stack[stack.length - 1];
    const kids = top.node.childNodes || [];
    if (top.next === kids.length) {
      stack.pop();
      if (top.frame) end(top.frame);
      continue;
    }
    const c = kids[top.next++];
    if (c.nodeName === '#text') text(c.value);
    else if (c.tagName !== undefined) stack.push({node: c, next: 0, frame: start(c)});
  }
}

// The page's title element: the first the page writes that is part of the page. (A browser's
// document.title takes the first in the tree, which differs only for a title in a table's
// rows, moved before the table.)
function titleElement(document) {
  const inPage = new Set();
  walk(document, (el) => {
    if (el.tagName === 'title' && el.namespaceURI === HTML) inPage.add(el);
    return null;
  }, () => {}, () => {});
  return (document.titlesAsWritten || []).find((t) => inPage.has(t)) || null;
}

// ---- input and output -------------------------------------------------------------------------

function escape(s) {
  return s.replace(/[\\\t\n\r]/g, (c) => ({'\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r'})[c]);
}

function line(tag, cells) {
  return tag + cells.map((c) => '\t' + escape(c)).join('') + '\n';
}

function read(parse5, page) {
  const document = parse5.parse(page, {scriptingEnabled: false});
  const r = new Reader(titleElement(document));
  walk(document, (el) => r.start(el), (f) => r.close(f), (t) => r.text(t));
  let out = 'P\n' + line('I', [r.title.take()]);
  for (const t of r.tables) {
    out += line('T', [t.caption]);
    if (t.headings.length || t.rows.length) out += line('H', t.headings);
    for (const row of t.rows) out += line('R', row);
  }
  return out + 'E\n';
}

function main() {
  const parse5 = loadParse5();
  if (!parse5) {
    process.stdout.write('no-parse5 parse5 is not installed (Debian package node-parse5)\n');
    process.exit(3);
  }
  mendNoframes(parse5);
  mendResetInsertionMode(parse5);
  mendSectionEndInRow(parse5);
  mendOtherEndTagInBody(parse5);
  mendTableBodyScope(parse5);
  mendHrInSelect(parse5);
  mendCdataAtIntegrationPoints(parse5);
  mendReferencedCarriageReturn(parse5);
  noteTitlesAsWritten(parse5);
  process.stdout.write('ready\n');
  const rl = readline.createInterface({input: process.stdin, crlfDelay: Infinity, terminal: false});
  rl.on('line', (l) => {
    if (!l) return;
    let out;
    try {
      out = read(parse5, JSON.parse(l));
    } catch (e) {
      out = 'P\nX\t' + escape(String(e && e.stack || e)) + '\nE\n';
    }
    process.stdout.write(out);
  });
}

main();
