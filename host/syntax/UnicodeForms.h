// Windows' normalizer as the query language's text forms: a literal is looked
// for in its composed and its decomposed form, and compared in the composed one.
#pragma once
#include "query/QueryWidening.h"

const TextForms& WindowsTextForms() noexcept;
