/*
 * Forwards to Mustache::escapeHTML and keeps no escaping rules or state of its own.
 */
#include "reports/mustache/MustacheHTMLEscapeFilter.h"

#include "reports/mustache/Mustache.h"

std::string MustacheHTMLEscapeFilter::escape(std::string_view text) const { return Mustache::escapeHTML(text); }
