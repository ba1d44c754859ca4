#pragma once

// Gives the program's windows their roles for assistive technology: the main
// window is a window and the add dialogs are dialogs (plain widgets report
// themselves as a client area). Each window asks for it as it is built; the
// first ask installs the roles.
void exposeWindowRoles();
