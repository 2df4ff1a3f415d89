// The tree the plug-in is sent. Its comparisons are false on a missing value,
// its trees hold only "and" and "or", and it compares a tag's several values
// as one text, so where the query means more (not, one of several values, ends
// with, whole words, the path, either Unicode form) it is sent a wider tree that
// finds every answer, and kxsearch checks each candidate against the whole query
// (QueryMatch.h).
#pragma once
#include "QueryAst.h"
#include "text/CodeUnit.h"

// The composed and the decomposed form of a text (each platform has its own
// normalizer); with null functions every text has one form.
struct TextForms
{
    KXString (*composed)(const KXString& text) = nullptr;
    KXString (*decomposed)(const KXString& text) = nullptr;
};

struct PluginQuery
{
    QueryTree tree;
    // Whether the plug-in's answer is the query's own, so that no candidate needs a check.
    bool exact = true;
};

// The plug-in's tree for query (as ParseQuery makes it).
PluginQuery WidenForPlugin(const QueryTree& query, const TextForms& forms);
