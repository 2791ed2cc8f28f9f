// The probe's filters in index order, each probing one part of the host's
// side of the contract; each entry names the descriptor that ends that
// filter's file in filters/.
#pragma once

#define KELPO_FILTER_LIST(FILTER) \
    FILTER(g_contextProbe)        \
    FILTER(g_paramsProbe)         \
    FILTER(g_replaceProbe)        \
    FILTER(g_refuseProbe)         \
    FILTER(g_cancelProbe)         \
    FILTER(g_reportProbe)
