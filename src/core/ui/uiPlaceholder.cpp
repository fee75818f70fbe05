// The widget half of the core library; its classes arrive with the Parts that need a display.
namespace quillet {}
