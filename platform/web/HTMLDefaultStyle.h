#pragma once

// The style every page starts from (what a browser brings before a page's own sheets): block
// and inline display of the elements, margins of headings, paragraphs and lists, table
// layout, link colours; scripts, styles and other unseen elements are not displayed.

extern const char* const HTMLDefaultStyleSheet;
