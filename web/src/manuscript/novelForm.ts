import { splitTags, type NovelInput } from './novels';

/** The novel dialog's fields, as the writer edits them. */
export interface NovelForm {
  title: string;
  description: string;
  image: string;
  categories: string[];
  /** One text, tags separated by commas. */
  tags: string;
  isSaga: boolean;
  sagaName: string;
}

/** What the dialog is opened with to edit a novel. */
export interface NovelFormSource {
  title: string;
  description?: string | null;
  image?: string | null;
  categories?: readonly string[];
  tags?: readonly string[];
  saga?: string | null;
}

export const EMPTY_NOVEL_FORM: NovelForm = {
  title: '',
  description: '',
  image: '',
  categories: [],
  tags: '',
  isSaga: false,
  sagaName: '',
};

export function formFromNovel(novel: NovelFormSource | undefined): NovelForm {
  if (!novel) return { ...EMPTY_NOVEL_FORM, categories: [] };
  return {
    title: novel.title,
    description: novel.description ?? '',
    image: novel.image ?? '',
    categories: [...(novel.categories ?? [])],
    tags: (novel.tags ?? []).join(', '),
    isSaga: Boolean(novel.saga),
    sagaName: novel.saga ?? '',
  };
}

/** A title of blanks only would make a card without a name. */
export function canSaveNovelForm(form: NovelForm): boolean {
  return form.title.trim() !== '';
}

export function novelInputFromForm(form: NovelForm): NovelInput {
  return {
    title: form.title,
    description: form.description,
    image: form.image,
    categories: [...form.categories],
    tags: splitTags(form.tags),
    saga: form.isSaga ? form.sagaName : null,
  };
}
