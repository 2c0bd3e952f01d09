// Where the title screen's files are: its own folder table.
#pragma once

#include <cstdint>
#include <string>

template <class C>
struct folder_row_t;
using resource_folder_row_t = folder_row_t<char>;

// The path of a title file in a read category (RESOURCE_FOLDER), resolved in
// the title's folder table; null when it has no such row.
const char* TitleResourcePath(int32_t category, const std::string& name);
// Null means the installed table. Tests point it at folders of their own.
void SetTitleFolderTable(const resource_folder_row_t* table);
