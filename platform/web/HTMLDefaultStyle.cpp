/*
 * Holds the base style sheet as one string, which engineContext in HTMLDocument.cpp parses once
 * into the context that its pages share, so a changed rule reaches them all. The order of rules
 * matters where selectors weigh the same: the side margins of blockquote and figure must follow
 * the shorthand "margin: 1em 0", which would otherwise reset them to 0.
 */
#include "platform/web/HTMLDefaultStyle.h"

// Heavier selectors win wherever they stand: "[hidden]" outweighs the plain "table" rule further
// down, and "ul ul ul" outweighs "ul ul", so a third level of list gets squares. Margins in em
// follow the element's own font size: with a parent of 16px, h1 is 32px and its margin .67 * 32 =
// 21.44px. The raw string ends only at its own delimiter, so quotes and parentheses need no
// escaping.
const char* const HTMLDefaultStyleSheet = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav, aside, main,
figure, figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, noscript, template, datalist, param, area, map { display: none; }
[hidden] { display: none; }

html { background-color: white; color: black; }
body { margin: 8px; line-height: normal; }

h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: .67em; margin: 2.33em 0; font-weight: bold; }
p, blockquote, ul, fieldset, form, ol, dl, dir, menu, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }

b, strong, th { font-weight: bold; }
i, cite, em, var, address, dfn { font-style: italic; }
tt, code, kbd, samp, pre { font-family: monospace; }
pre { white-space: pre; margin: 1em 0; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
center { text-align: center; }
nobr { white-space: nowrap; }
mark { background-color: yellow; color: black; }

a:link, a:visited, a { color: #0000EE; text-decoration: underline; cursor: pointer; }

hr { border: 1px inset; margin: 0.5em auto; height: 0; }

ol, ul, dir, menu { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
ul ul { list-style-type: circle; }
ul ul ul { list-style-type: square; }
li { display: list-item; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
table[border] { border: 1px outset #808080; }
table[border] td, table[border] th { border: 1px inset #808080; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }

img { display: inline-block; }
iframe { display: inline-block; width: 300px; height: 150px; border: 2px inset #808080; }
input, button, select, textarea { display: inline-block; border: 1px solid #808080; padding: 1px 4px; }
)css";
