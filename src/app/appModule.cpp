// The application shell's library; its classes live beside this file.
namespace quillet::app {}
