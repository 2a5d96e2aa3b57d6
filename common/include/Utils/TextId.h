#pragma once

// QM_TEXT_ID("id") expands to its string literal unchanged. It marks a text id that reaches
// tr() through a variable (catalogue display names, tile ids, category names, tutorial and
// success ids, the server's error ids, success titles and descriptions), so that
// scripts/check-text-ids sees every id that code can show and reports those missing from the
// language files. Wrap each such literal once where it is written, for example
//     const char* title = QM_TEXT_ID("Good buyer");
#define QM_TEXT_ID(s) s
