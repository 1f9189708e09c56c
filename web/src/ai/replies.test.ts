import { describe, expect, it } from 'vitest';
import { parseAnalysisReply, stripFences } from './replies';

const OBJECT = '{"complexity": 7, "feedback": "Sólido", "risks": ["r1"], "suggestions": ["s1", "s2"]}';
const RESULT = { complexity: 7, feedback: 'Sólido', risks: ['r1'], suggestions: ['s1', 's2'] };

describe('fence stripping', () => {
  it.each([
    { name: 'fenced block marked json', reply: `\`\`\`json\n${OBJECT}\n\`\`\``, stripped: OBJECT },
    { name: 'plain object', reply: OBJECT, stripped: OBJECT },
    { name: 'bare fence', reply: `\`\`\`\n${OBJECT}\n\`\`\``, stripped: OBJECT },
    { name: 'marked json without line breaks', reply: `\`\`\`json${OBJECT}\`\`\``, stripped: OBJECT },
    { name: 'blanks around', reply: `  \`\`\`json\n${OBJECT}\n\`\`\`\n  `, stripped: OBJECT },
    { name: 'capital JSON keeps its letters', reply: `\`\`\`JSON\n${OBJECT}\n\`\`\``, stripped: `JSON\n${OBJECT}` },
    {
      name: 'line break before a json fence goes with pattern (b), "json" stays',
      reply: `\n\`\`\`json\n${OBJECT}\n\`\`\``,
      stripped: `json\n${OBJECT}`,
    },
    { name: 'only one line break goes with a fence', reply: '```json\n\n{}\n\n```', stripped: '{}' },
    { name: 'fences inside the text go too', reply: 'a```b```json\nc', stripped: 'abc' },
  ])('$name', ({ reply, stripped }) => {
    expect(stripFences(reply)).toBe(stripped);
  });
});

describe('record analysis replies', () => {
  it.each([
    { name: 'fenced json', reply: `\`\`\`json\n${OBJECT}\n\`\`\``, result: RESULT },
    { name: 'bare object', reply: OBJECT, result: RESULT },
    {
      name: 'character verdict, no risks',
      reply: '{"complexity": 4, "analysis": "Arquetipo", "suggestions": ["a"]}',
      result: { complexity: 4, analysis: 'Arquetipo', risks: [], suggestions: ['a'] },
    },
    {
      name: 'lists that are not lists',
      reply: '{"feedback": "f", "risks": "ninguno", "suggestions": null}',
      result: { feedback: 'f', risks: [], suggestions: [] },
    },
    {
      name: 'list items that are not text',
      reply: '{"risks": [3, {"a": 1}, null], "suggestions": []}',
      result: { risks: ['3', '{"a":1}', 'null'], suggestions: [] },
    },
    {
      name: 'members of the wrong kind are left out',
      reply: '{"complexity": "7", "feedback": 5, "risks": [], "suggestions": []}',
      result: { risks: [], suggestions: [] },
    },
  ])('$name', ({ reply, result }) => {
    expect(parseAnalysisReply(reply)).toEqual(result);
  });

  it('ends quietly on an empty reply', () => {
    expect(parseAnalysisReply('')).toBeNull();
  });

  it.each([
    { name: 'object after a sentence', reply: `Aquí tienes el análisis:\n\`\`\`json\n${OBJECT}\n\`\`\`` },
    { name: 'capital JSON fence', reply: `\`\`\`JSON\n${OBJECT}\n\`\`\`` },
    { name: 'line break before the fence', reply: `\n\`\`\`json\n${OBJECT}\n\`\`\`` },
    { name: 'text after the object', reply: `${OBJECT}\nEspero que ayude.` },
    { name: 'blanks only', reply: '  \n ' },
    { name: 'a list', reply: '[1, 2]' },
    { name: 'null', reply: 'null' },
    { name: 'a number', reply: '7' },
  ])('fails: $name', ({ reply }) => {
    expect(() => parseAnalysisReply(reply)).toThrow();
  });
});
