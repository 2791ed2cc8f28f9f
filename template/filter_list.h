// The plug-in's filters in index order: the one list that says which
// filters there are and how many. Each entry names the descriptor at the end
// of that filter's file in filters/; a new filter is its file there and its
// line here.
#pragma once

#define KELPO_FILTER_LIST(FILTER) \
    FILTER(g_invertFilter)        \
    FILTER(g_fillSelectionFilter)
