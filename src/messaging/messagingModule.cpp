// The messaging engine's library; its classes live beside this file.
namespace quillet::messaging {}
