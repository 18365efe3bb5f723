// The program that carries the test programs' precompiled header; it does
// nothing itself.

int main() { return 0; }
