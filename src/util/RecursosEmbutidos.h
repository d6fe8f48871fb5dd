#pragma once
// Linking the library `recursos` embeds the program's files: the REST library, the bank
// logos and, when the build is given them, the fiscal schema files.
const char* RecursosEmbutidosDescricao();
