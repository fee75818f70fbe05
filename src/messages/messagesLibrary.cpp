// The messages library; its classes live beside this file.
namespace quillet {}
