// The names the page and the C++ side share, read from the one table both build from
// (web/names.json; C++ reads it as Velmora::Names::<Group>::<Name> from web/Names.h).
//
//   nameOf('ScriptFunctions', 'ShowDialog')  -> 'velmora.shell.showDialog'
//
// An unknown group or name throws, so a misspelt name fails at once instead of reading
// undefined.
import table from '../names.json' with { type: 'json' };

function freezeDeep(value) {
  for (const inner of Object.values(value)) if (typeof inner === 'object') freezeDeep(inner);
  return Object.freeze(value);
}

export const Names = freezeDeep(structuredClone(table));

export function nameOf(group, name) {
  const value = Object.hasOwn(Names, group) && Object.hasOwn(Names[group], name) ? Names[group][name] : undefined;
  if (typeof value !== 'string') throw new Error(`No name ${group}.${name} in web/names.json.`);
  return value;
}

// Resolves a dotted script function name ("velmora.shell.showDialog") from `global`; the
// function, or undefined.
export function resolveFunction(global, dottedName) {
  let value = global;
  for (const part of dottedName.split('.')) {
    if (value === null || value === undefined) return undefined;
    value = value[part];
  }
  return typeof value === 'function' ? value : undefined;
}
