"""One tool's functions for another: the generators are scripts without a .py name, so they are
read as modules by path (each once per process)."""
import os
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))


def load_tool(name, file):
    """The tool tools/`file` as a module called `name` (its main guard keeps it from running)."""
    if name in sys.modules:
        return sys.modules[name]
    path = os.path.join(HERE, file)
    module = types.ModuleType(name)
    module.__file__ = path
    sys.modules[name] = module  # before it runs: its dataclasses look their module up
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module
