// The interpreter as a program of its own: ombrelix-command /C <command line>.
int main() { return 0; }
