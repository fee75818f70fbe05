// The editing library; its classes live beside this file.
namespace quillet {}
