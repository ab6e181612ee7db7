// Does nothing: what starting any program with kestrel's shared libraries costs.
int main() { return 0; }
