#pragma once
// The exception reporter's message box. The core reporter is headless; the application calls
// `install` once its QApplication exists, so that reports reach the user in a modal box.

namespace quillet::betaMessageBox {

// Makes the reporter show its message in a modal box with an OK button.
void install();

}  // namespace quillet::betaMessageBox
